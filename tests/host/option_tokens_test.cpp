// The command line's words in GNU's manners: unknown names with the nearest one, values missing,
// empty or given to a flag, options given twice, extra operands; values echoed with their
// control characters escaped; and the two lines a refusal gets.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/command_line.h"
#include "host/command_line/help_text.h"
#include "host/command_line/option_tokens.h"
#include "host/quoted.h"
#include "tests/support/command_line.h"

namespace {

using host::command_line::Option;

TEST(OptionTokens, UnknownNamesAreRefusedWithTheNearestOption) {
  harness::ExpectEachRefused({
      {{"--scal", "crt"}, "unrecognized option '--scal'; did you mean '--scale'?"},
      {{"--hel"}, "unrecognized option '--hel'; did you mean '--help'?"},
      {{"--recrod", "a.mp4"}, "unrecognized option '--recrod'; did you mean '--record'?"},  // two letters swapped
      {{"--fulscreen"}, "unrecognized option '--fulscreen'; did you mean '--fullscreen'?"},
      {{"--speeds=max"}, "unrecognized option '--speeds'; did you mean '--speed'?"},
      {{"-headless"}, "unrecognized option '-headless'; did you mean '--headless'?"},  // one dash
      {{"--headless", "--colours", "16"}, "unrecognized option '--colours'; did you mean '--colors'?"},
  });
}

TEST(OptionTokens, AMissingValueIsNamedWithWhatTheOptionTakes) {
  harness::ExpectEachRefused({
      {{"--scale"}, "option '--scale' needs a value: nearest, sharp or crt"},
      {{"--speed"}, "option '--speed' needs a value: FPS or max"},
      {{"--record-size"}, "option '--record-size' needs a value: WxH or NAME"},
      {{"--time"}, "option '--time' needs a value: HH:MM:SS.hh"},
      // The next option is never taken for the value.
      {{"--hashes", "--headless"}, "option '--hashes' needs a value: FILE"},
      {{"--scale", "--window"}, "option '--scale' needs a value: nearest, sharp or crt"},
  });
}

// An empty value after the equals sign is that option's empty value, never the next word.
TEST(OptionTokens, AnEmptyValueAfterTheEqualsSignIsAnEmptyValue) {
  harness::ExpectEachRefused({
      {{"--hashes=", "--headless"}, "--hashes: the file name is empty"},
      {{"--frames=", "--force"}, "--frames: the directory name is empty"},
      {{"--speed=", "--headless"}, "--speed: '' is neither a number of frames a second of at least 1 nor max"},
      {{"--picture="}, "--picture: the file name is empty"},
      {{"--record="}, "--record: the file name is empty"},
      {{"--scale="}, "--scale: '' is none of nearest, sharp or crt"},
      {{"--time="}, "--time: '' is not a time of day HH:MM:SS.hh"},
  });
  const host::ParseResult equals = harness::Parse({"--hashes=-", "--time=01:02:03.04", "--record=a=b.mkv"});
  ASSERT_TRUE(equals.options) << equals.message;
  EXPECT_EQ(equals.options->hashes, "-");
  EXPECT_EQ(equals.options->record->output, "a=b.mkv");  // split at the first equals sign only
}

TEST(OptionTokens, FlagsTwiceGivenAndOperandsAreRefused) {
  harness::ExpectEachRefused({
      {{"--headless=false"}, "option '--headless' is a flag and takes no value"},
      {{"--fullscreen="}, "option '--fullscreen' is a flag and takes no value"},
      {{"--headless", "--headless"}, "option '--headless' is given more than once"},
      {{"--time=01:00:00.00", "--time", "02:00:00.00"}, "option '--time' is given more than once"},
      {{"--headless", "show.exe"}, "extra operand 'show.exe'"},
      {{"-"}, "extra operand '-'"},
      {{"--", "--headless"}, "extra operand '--headless'"},
  });
  EXPECT_TRUE(harness::Parse({"--headless", "--"}).options);
  EXPECT_TRUE(harness::Parse({"--hashes", "-", "--headless"}).options);  // "-" is a value
}

// What the user typed comes back with its control characters escaped: an error line cannot
// retitle or clear the terminal.
TEST(OptionTokens, EchoedValuesShowControlCharactersEscaped) {
  harness::ExpectEachRefused({
      {{"--time", "\x1b]0;pwned\a\x1b[2J"}, "--time: '\\e]0;pwned\\x07\\e[2J' is not a time of day HH:MM:SS.hh"},
      {{"--\x1b[2J"}, "unrecognized option '--\\e[2J'; did you mean '--time'?"},
      {{"--record", "a\x1b.avi"}, "--record: 'a\\e.avi' has an extension this program cannot record; use one of .mp4, .mkv, .gif"},
      {{"--headless", "x\ny"}, "extra operand 'x\\x0ay'"},
  });
  using host::Quoted;
  EXPECT_EQ(Quoted("plain"), "'plain'");
  EXPECT_EQ(Quoted("\x7f\t"), "'\\x7f\\x09'");
  EXPECT_EQ(Quoted("\xc2\x9b" "2J"), "'\\xc2\\x9b2J'");  // C1's CSI as UTF-8 writes it
  EXPECT_EQ(Quoted("caf\xc3\xa9 \xc2\xa0"), "'caf\xc3\xa9 \xc2\xa0'");  // other characters are kept
  EXPECT_EQ(host::EscapedLines("'a\x1b' failed:\n  \x1b[31mno\n"), "'a\\e' failed:\n  \\e[31mno\n");
}

TEST(OptionTokens, ARefusalIsItsLineAndWhereTheHelpIs) {
  EXPECT_EQ(host::UsageErrorText("unrecognized option '--scal'; did you mean '--scale'?"),
            "tarvolink: unrecognized option '--scal'; did you mean '--scale'?\n"
            "Try 'tarvolink --help' for more information.\n");
}

TEST(OptionTokens, HelpAndVersionAreOutputNotErrors) {
  // Anywhere on the line, whatever else is wrong with it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--time", "bad", "--help"}, {"--bogus", "-h"}}) {
    const host::ParseResult parsed = harness::Parse(arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_EQ(parsed.output, host::command_line::HelpText()) << arguments[0];
    EXPECT_EQ(parsed.message, "");
  }
  const host::ParseResult version = harness::Parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.output, ::testing::StartsWith("tarvolink 1.0.0\n"));
}

// A program that takes some of the options (the web programs) names the nearest of its own,
// and an option it does not take as such.
TEST(OptionTokens, ASubsetOfTheOptions) {
  constexpr std::array taken = {Option::Time, Option::Speed, Option::Hashes};
  auto refusal = [&](std::vector<std::string_view> words) {
    const auto given = host::command_line::Tokenize(words, taken);
    return given ? std::string("(taken)") : given.Why();
  };
  EXPECT_EQ(refusal({"--sped=max"}), "unrecognized option '--sped'; did you mean '--speed'?");
  EXPECT_EQ(refusal({"--scale=crt"}), "option '--scale' is not one this program takes");
  EXPECT_EQ(refusal({"-h"}), "unrecognized option '-h'; did you mean '--hashes'?");
  EXPECT_EQ(refusal({"--time", "12:00:00.00", "--hashes=-"}), "(taken)");
  EXPECT_EQ(host::command_line::NearestOption("--tim", taken), Option::Time);
}

}  // namespace
