// The default front end and the options that force one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/front_end_choice.h"
#include "host/options.h"
#include "tests/support/command_line.h"

namespace {

using host::FrontEndChoice;

struct ChoiceCase {
  FrontEndChoice forced;
  bool displayReachable, standardOutputIsTerminal;
  FrontEndChoice expected;
  bool note;
  bool error = false;
};

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheOptionElseTheHost) {
  const ChoiceCase& c = GetParam();
  const host::FrontEndDecision decision = host::ChooseFrontEnd(c.forced, c.displayReachable, c.standardOutputIsTerminal);
  EXPECT_EQ(decision.frontEnd, c.expected);
  EXPECT_EQ(decision.note.has_value(), c.note);
  EXPECT_EQ(decision.error.has_value(), c.error);
}

constexpr auto automatic = FrontEndChoice::Automatic, headless = FrontEndChoice::Headless,
               window = FrontEndChoice::Window, terminal = FrontEndChoice::Terminal;

INSTANTIATE_TEST_SUITE_P(Hosts, Choice,
                         testing::Values(ChoiceCase{automatic, true, true, window, false},
                                         ChoiceCase{automatic, true, false, window, false},
                                         ChoiceCase{automatic, false, true, terminal, false},
                                         ChoiceCase{automatic, false, false, headless, true},
                                         ChoiceCase{headless, true, true, headless, false},
                                         ChoiceCase{window, true, false, window, false},
                                         ChoiceCase{window, false, false, window, false, true},
                                         ChoiceCase{window, false, true, window, false, true},
                                         ChoiceCase{terminal, true, false, terminal, false}));

TEST(Choice, AWindowWithoutADisplayIsOneLineSayingSo) {
  const std::string_view error = host::noDisplayError;
  EXPECT_NE(error.find("no display"), std::string_view::npos);
  EXPECT_EQ(error.find('\n'), std::string_view::npos);
}

TEST(Choice, NoteSaysNothingIsShownAndNamesTheWaysToSaveIt) {
  const std::string_view note = host::nothingShownNote;
  EXPECT_NE(note.find("nothing is shown"), std::string_view::npos);
  EXPECT_NE(note.find("--record"), std::string_view::npos);
  EXPECT_NE(note.find("--frames"), std::string_view::npos);
  EXPECT_EQ(note.find('\n'), std::string_view::npos);
}

using harness::Parse;

TEST(FrontEndOptions, ForceAChoiceAndTheTerminalColours) {
  EXPECT_EQ(Parse({}).options->frontEnd, automatic);
  EXPECT_EQ(Parse({"--terminal"}).options->frontEnd, terminal);
  EXPECT_EQ(Parse({"--window"}).options->frontEnd, window);
  EXPECT_EQ(Parse({"--headless"}).options->frontEnd, headless);
  EXPECT_EQ(Parse({}).options->terminalColours, host::terminal::ColourDepth::Direct);
  EXPECT_EQ(Parse({"--colors", "24bit"}).options->terminalColours, host::terminal::ColourDepth::Direct);
  EXPECT_EQ(Parse({"--terminal", "--colors", "256"}).options->terminalColours, host::terminal::ColourDepth::Palette256);
}

TEST(FrontEndOptions, RejectTwoChoicesAndUnknownColours) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--terminal", "--headless"}, {"--window", "--terminal"}, {"--headless", "--window"},
        {"--colors", "16"}}) {
    testing::internal::CaptureStderr();
    const host::ParseResult result = Parse(arguments);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.options) << arguments[0] << ' ' << arguments[1];
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(error.find("intro: "), std::string::npos);
  }
}

}  // namespace
