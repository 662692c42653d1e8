// The default front end and the options that force one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/front_end_choice.h"
#include "host/command_line/command_line.h"
#include "tests/support/command_line.h"

namespace {

using host::FrontEndChoice;

// Checks which front end is picked from a forced choice, a reachable display and a terminal on
// standard output, and how the command line feeds that decision. Rows of ChoiceCase go straight to
// ChooseFrontEnd; the later tests go through Parse and compare the resulting options, the refusal
// messages or the text from UnusedOptionsNote. A row's note and error say only whether the
// decision carries such a text, and the wording is tested apart, on the shared constants. Because
// error defaults to false, a row that leaves it out still asserts that there is none.
struct ChoiceCase {
  FrontEndChoice forced;
  bool displayReachable, standardOutputIsTerminal;
  FrontEndChoice expected;
  bool note;
  bool error = false;
};

// The instantiation below registers these cases under the Hosts prefix, which keeps them apart
// from the plain tests that also use the suite name Choice.
class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheOptionElseTheHost) {
  const ChoiceCase& c = GetParam();
  const host::FrontEndDecision decision = host::ChooseFrontEnd(c.forced, c.displayReachable, c.standardOutputIsTerminal);
  EXPECT_EQ(decision.frontEnd, c.expected);
  EXPECT_EQ(decision.note.has_value(), c.note);
  EXPECT_EQ(decision.error.has_value(), c.error);
}

// Short names keep each table row on one line; the option tests further down compare against them
// too.
constexpr auto automatic = FrontEndChoice::Automatic, headless = FrontEndChoice::Headless,
               window = FrontEndChoice::Window, terminal = FrontEndChoice::Terminal;

// Left to itself, the choice prefers the display, then the terminal, and falls back to headless
// with a note when it has neither. A forced choice is kept whatever the host offers: a window
// without a display stays a window and carries an error, even where a terminal could have taken
// the show, as in the row {window, false, true}.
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
  // A line break here would turn the message into more than the one line the test's name promises.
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
  EXPECT_EQ(Parse({}).options->terminalColours, std::nullopt);  // what the terminal says it has
  EXPECT_EQ(Parse({"--colors", "24bit"}).options->terminalColours, host::terminal::ColourDepth::Direct);
  EXPECT_EQ(Parse({"--terminal", "--colors", "256"}).options->terminalColours, host::terminal::ColourDepth::Palette256);
  EXPECT_EQ(Parse({"--terminal", "--colors", "16"}).options->terminalColours, host::terminal::ColourDepth::Palette16);
}

TEST(FrontEndOptions, RejectTwoChoicesAndUnknownColours) {
  // Each row pairs a command line with its full message. The first gives --terminal before
  // --headless and is still answered with --headless first, so the order in the message does not
  // follow the order typed.
  harness::ExpectEachRefused({
      {{"--terminal", "--headless"}, "--headless and --terminal do not go together: the show goes to one"},
      {{"--window", "--terminal"}, "--window and --terminal do not go together: the show goes to one"},
      {{"--headless", "--window"}, "--headless and --window do not go together: the show goes to one"},
      {{"--colors", "8"}, "--colors: '8' is none of 24bit, 256 or 16"},
  });
}

// An option of one front end with another front end, forced or implied by a capture, is an
// error naming the option; left to the program's choice, it waits for the note below.
TEST(FrontEndOptions, OfAnotherFrontEndAreAnErrorNamingTheOption) {
  // The end of each message names what settled the front end: the forcing option itself, or in the
  // last two rows the capture option, which implies a headless run when neither --window nor
  // --terminal is given.
  harness::ExpectEachRefused({
      {{"--headless", "--aspect", "square"}, "--aspect is for the window, which --headless does not use"},
      {{"--headless", "--stats"}, "--stats is for the window, which --headless does not use"},
      {{"--headless", "--fullscreen"}, "--fullscreen is for the window, which --headless does not use"},
      {{"--headless", "--screenshot-dir", "/tmp/x"}, "--screenshot-dir is for the window, which --headless does not use"},
      {{"--headless", "--colors", "256"}, "--colors is for the terminal, which --headless does not use"},
      {{"--window", "--colors", "256"}, "--colors is for the terminal, which --window does not use"},
      {{"--window", "--terminal-graphics", "sixel"}, "--terminal-graphics is for the terminal, which --window does not use"},
      {{"--terminal", "--exit-at-end"}, "--exit-at-end is for the window, which --terminal does not use"},
      {{"--window", "--realtime"}, "--realtime is for a headless run, which --window does not use"},
      {{"--frames", "f", "--aspect", "square"}, "--aspect is for the window, which --frames without --window or --terminal does not use"},
      {{"--picture", "a.png", "--colors", "16"}, "--colors is for the terminal, which --picture without --window or --terminal does not use"},
  });
  EXPECT_TRUE(Parse({"--frames", "f", "--realtime"}).options);  // a capture is a headless run
  // An explicit --window outweighs the headless run that --frames alone would imply, so --stats is
  // accepted.
  EXPECT_TRUE(Parse({"--frames", "f", "--window", "--stats"}).options);
  EXPECT_TRUE(Parse({"--terminal", "--colors", "16", "--terminal-graphics", "blocks"}).options);
}

TEST(FrontEndOptions, LeftToTheChoiceAreNotedWhereUnused) {
  // Nothing here forces a front end or captures, so options of the window and of the terminal can
  // be parsed together; which of them go unused is known only once the choice is made.
  const host::ParseResult parsed = Parse({"--aspect", "square", "--stats", "--colors", "256"});
  ASSERT_TRUE(parsed.options);
  const auto& given = parsed.options->frontEndOptions;
  // The same list gives a different note for each front end: the terminal leaves two options
  // unused and the verb is "go", the window leaves one and it is "goes".
  EXPECT_EQ(host::UnusedOptionsNote(FrontEndChoice::Terminal, given),
            "no display is reachable: the show is in the terminal, so --aspect, --stats go unused");
  EXPECT_EQ(host::UnusedOptionsNote(FrontEndChoice::Window, given), "the show is in the window, so --colors goes unused");
  EXPECT_EQ(host::UnusedOptionsNote(FrontEndChoice::Window, {}), std::nullopt);
  // The option that forces a front end is not itself recorded among the options belonging to one.
  EXPECT_TRUE(Parse({"--headless"}).options->frontEndOptions.empty());
}

}  // namespace
