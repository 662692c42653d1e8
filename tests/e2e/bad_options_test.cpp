// Bad command lines: a one-line error naming what is wrong, exit code 2, and nothing of the show.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

struct BadCommandLine {
  const char* name;
  std::vector<std::string> arguments;
  std::string named;  // what the error message must mention
};

void PrintTo(const BadCommandLine& c, std::ostream* out) { *out << c.name; }

class BadOptions : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadOptions, GetAOneLineErrorAndExitCode2) {
  const BadCommandLine& c = GetParam();
  const child::Result result = child::Run(INTRO_BINARY, c.arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_THAT(result.standardError, ::testing::HasSubstr(c.named));
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  EXPECT_EQ(result.standardError.back(), '\n');
}

// Had the show run, its credit line would reach the terminal.
TEST_P(BadOptions, RunNothingOfTheShow) {
  child::OnTerminal run(INTRO_BINARY, GetParam().arguments);
  EXPECT_EQ(run.Wait(), 2);
  EXPECT_THAT(run.Output(), ::testing::Not(::testing::HasSubstr("Tarvolink")));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOptions,
    ::testing::Values(
        BadCommandLine{"UnknownOption", {"--bogus"}, "--bogus"},
        BadCommandLine{"AnArgument", {"--headless", "show.exe"}, "show.exe"},
        BadCommandLine{"HourOutOfRange", {"--time", "25:00:00.00"}, "--time"},
        BadCommandLine{"MinuteOutOfRange", {"--time", "12:60:00.00"}, "--time"},
        BadCommandLine{"TimeWithoutHundredths", {"--time", "12:00:00"}, "--time"},
        BadCommandLine{"TimeGarbage", {"--time", "garbage"}, "garbage"},
        BadCommandLine{"TimeEmpty", {"--time", ""}, "--time"},
        BadCommandLine{"TimeMissing", {"--time"}, "--time"},
        BadCommandLine{"SpeedZero", {"--speed", "0"}, "--speed"},
        BadCommandLine{"SpeedNegative", {"--speed", "-3"}, "--speed"},
        BadCommandLine{"SpeedNotANumber", {"--speed", "abc"}, "abc"},
        BadCommandLine{"SpeedTooSlow", {"--speed", "1e-300"}, "--speed"},
        BadCommandLine{"SpeedInfinite", {"--speed", "inf"}, "--speed"},
        BadCommandLine{"FreeMemoryNegative", {"--free-memory", "-1"}, "--free-memory"},
        BadCommandLine{"FreeMemoryNotANumber", {"--free-memory", "lots"}, "lots"},
        BadCommandLine{"FreeMemoryTooLarge", {"--free-memory", "4294967297"}, "--free-memory"},
        BadCommandLine{"FromNegative", {"--from", "-1"}, "--from"},
        BadCommandLine{"DisplayNegative", {"--display", "-1"}, "--display"},
        BadCommandLine{"LoopWithRecord", {"--loop", "--record", "show.mp4"}, "--loop"},
        BadCommandLine{"LoopWithFrames", {"--loop", "--frames", "frames"}, "--loop"},
        BadCommandLine{"OptionGivenTwice", {"--time", "01:00:00.00", "--time", "02:00:00.00"}, "--time"},
        BadCommandLine{"OptionGivenTwiceOnceWithEquals", {"--time=01:00:00.00", "--time", "02:00:00.00"}, "--time"},
        BadCommandLine{"FlagGivenTwice", {"--headless", "--headless"}, "--headless is given more than once"},
        BadCommandLine{"ForceGivenTwice", {"--force", "--force", "--frames", "f"}, "--force is given more than once"},
        BadCommandLine{"FlagWithFalse", {"--headless=false"}, "--headless is a flag and takes no value"},
        BadCommandLine{"FlagWithZero", {"--force=0", "--frames", "f"}, "--force is a flag and takes no value"},
        BadCommandLine{"FlagWithEmptyValue", {"--fullscreen="}, "--fullscreen is a flag"},
        BadCommandLine{"LongOptionWithOneDash", {"-headless"}, "did you mean --headless?"},
        BadCommandLine{"ForceWithNothingToReplace", {"--force"}, "--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE"},
        BadCommandLine{"LoopWithPicture", {"--loop", "--picture", "moment.png"}, "--loop"},
        BadCommandLine{"FromWithPicture", {"--from", "10", "--picture", "moment.png"}, "--from"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& instance) { return std::string(instance.param.name); });

}  // namespace
