// Bad command lines: a line saying what is wrong and one saying where the help is, exit code 2,
// and nothing of the show.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Runs the built program once per faulty command line and holds it to an exact refusal. Each row
// of the table carries a test name, the arguments and the complaint to expect. Both parameterized
// tests run for every row: one compares exit code and captured streams whole, the other runs the
// same arguments on a terminal and looks for traces of the show. The rows share no state, so
// another kind of refusal needs just one more row.
struct BadCommandLine {
  const char* name;
  std::vector<std::string> arguments;
  // Held without the newline, since the test adds that and the prefix itself. The comparison is
  // exact, so rewording a message in the program means rewording its row here.
  std::string message;  // the line that says what is wrong, after "tarvolink: "
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a test fails;
// without it the failure would show the struct as raw bytes.
void PrintTo(const BadCommandLine& c, std::ostream* out) { *out << c.name; }

// Adds nothing of its own; it ties the row type to the two TEST_P bodies below, so each row
// becomes two tests.
class BadOptions : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadOptions, GetTheirMessageWhereTheHelpIsAndExitCode2) {
  const BadCommandLine& c = GetParam();
  const child::Result result = child::Run(INTRO_BINARY, c.arguments);
  // A mistake in the command line has its own code, apart from the 3 that the other end-to-end
  // tests expect when the host fails the program.
  EXPECT_EQ(result.exitCode, 2);
  // The complaint belongs on standard error alone, so that whatever reads standard output never
  // takes it for data.
  EXPECT_EQ(result.standardOutput, "");
  // Equality, not a search: a second complaint, a stray warning or a missing newline fails too.
  // For SpeedZero the text is "tarvolink: --speed: '0' is neither ...", a newline, then the line
  // about the help.
  EXPECT_EQ(result.standardError, "tarvolink: " + c.message + "\nTry 'tarvolink --help' for more information.\n");
}

// Had the show run, its credit line would reach the terminal.
TEST_P(BadOptions, RunNothingOfTheShow) {
  child::OnTerminal run(INTRO_BINARY, GetParam().arguments);
  EXPECT_EQ(run.Wait(), 2);
  // The search is case-sensitive, and that matters: the refusal itself starts with a small
  // "tarvolink", while the credit line has the capital T. Matching without regard to case would
  // fail every row.
  EXPECT_THAT(run.Output(), ::testing::Not(::testing::HasSubstr("Tarvolink")));
}

// Limits are tried one step outside: minute 60, 4294967297 bytes. A flag refuses even an empty
// value, as in "--fullscreen=". "--hashes --headless" counts as a missing value, but "--hashes="
// as an empty one, with a different message, while the -3 after --speed is taken as its value. The
// last row expects the escape byte printed as \e and the bell as \x07, so the terminal shows them
// instead of obeying them. The lambda turns row names into test names, which GoogleTest requires
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOptions,
    ::testing::Values(
        BadCommandLine{"UnknownOption", {"--bogus"}, "unrecognized option '--bogus'; did you mean '--loop'?"},
        BadCommandLine{"AnArgument", {"--headless", "show.exe"}, "extra operand 'show.exe'"},
        BadCommandLine{"HourOutOfRange", {"--time", "25:00:00.00"}, "--time: '25:00:00.00' is not a time of day HH:MM:SS.hh"},
        BadCommandLine{"MinuteOutOfRange", {"--time", "12:60:00.00"}, "--time: '12:60:00.00' is not a time of day HH:MM:SS.hh"},
        BadCommandLine{"TimeWithoutHundredths", {"--time", "12:00:00"}, "--time: '12:00:00' is not a time of day HH:MM:SS.hh"},
        BadCommandLine{"TimeGarbage", {"--time", "garbage"}, "--time: 'garbage' is not a time of day HH:MM:SS.hh"},
        BadCommandLine{"TimeEmpty", {"--time", ""}, "--time: '' is not a time of day HH:MM:SS.hh"},
        BadCommandLine{"TimeMissing", {"--time"}, "option '--time' needs a value: HH:MM:SS.hh"},
        BadCommandLine{"SpeedZero", {"--speed", "0"}, "--speed: '0' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"SpeedNegative", {"--speed", "-3"}, "--speed: '-3' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"SpeedNotANumber", {"--speed", "abc"}, "--speed: 'abc' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"SpeedTooSlow", {"--speed", "1e-300"}, "--speed: '1e-300' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"SpeedInfinite", {"--speed", "inf"}, "--speed: 'inf' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"FreeMemoryNegative", {"--free-memory", "-1"}, "--free-memory: '-1' is not a number of bytes from 0 to 4294967296"},
        BadCommandLine{"FreeMemoryNotANumber", {"--free-memory", "lots"}, "--free-memory: 'lots' is not a number of bytes from 0 to 4294967296"},
        BadCommandLine{"FreeMemoryTooLarge", {"--free-memory", "4294967297"}, "--free-memory: '4294967297' is not a number of bytes from 0 to 4294967296"},
        BadCommandLine{"FromNegative", {"--from", "-1"}, "--from: '-1' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
        BadCommandLine{"DisplayNegative", {"--display", "-1"}, "--display: '-1' is not a monitor's number, 0 the first"},
        BadCommandLine{"LoopWithRecord", {"--loop", "--record", "show.mp4"}, "--loop runs the show again and again: it does not go with --record, --frames or --picture"},
        BadCommandLine{"LoopWithFrames", {"--loop", "--frames", "frames"}, "--loop runs the show again and again: it does not go with --record, --frames or --picture"},
        BadCommandLine{"OptionGivenTwice", {"--time", "01:00:00.00", "--time", "02:00:00.00"}, "option '--time' is given more than once"},
        BadCommandLine{"OptionGivenTwiceOnceWithEquals", {"--time=01:00:00.00", "--time", "02:00:00.00"}, "option '--time' is given more than once"},
        BadCommandLine{"FlagGivenTwice", {"--headless", "--headless"}, "option '--headless' is given more than once"},
        BadCommandLine{"ForceGivenTwice", {"--force", "--force", "--frames", "f"}, "option '--force' is given more than once"},
        BadCommandLine{"FlagWithFalse", {"--headless=false"}, "option '--headless' is a flag and takes no value"},
        BadCommandLine{"FlagWithZero", {"--force=0", "--frames", "f"}, "option '--force' is a flag and takes no value"},
        BadCommandLine{"FlagWithEmptyValue", {"--fullscreen="}, "option '--fullscreen' is a flag and takes no value"},
        BadCommandLine{"LongOptionWithOneDash", {"-headless"}, "unrecognized option '-headless'; did you mean '--headless'?"},
        BadCommandLine{"ForceWithNothingToReplace", {"--force"}, "--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE"},
        BadCommandLine{"LoopWithPicture", {"--loop", "--picture", "moment.png"}, "--loop runs the show again and again: it does not go with --record, --frames or --picture"},
        BadCommandLine{"FromWithPicture", {"--from", "10", "--picture", "moment.png"}, "--picture shows the moment --at names; --from does not go with it"},
        BadCommandLine{"UnrecognizedWithTheNearest", {"--scal", "crt"}, "unrecognized option '--scal'; did you mean '--scale'?"},
        BadCommandLine{"NearestOfAnUnknownOption", {"--hel"}, "unrecognized option '--hel'; did you mean '--help'?"},
        BadCommandLine{"HashesOnTheTerminalsOutput", {"--hashes", "-", "--terminal"}, "--hashes - writes to standard output, where --terminal draws the show; give --hashes a file"},
        BadCommandLine{"AMissingChoice", {"--scale"}, "option '--scale' needs a value: nearest, sharp or crt"},
        BadCommandLine{"AMissingValueIsNotTheNextOption", {"--hashes", "--headless"}, "option '--hashes' needs a value: FILE"},
        BadCommandLine{"AnEmptyValueAfterEquals", {"--hashes=", "--headless"}, "--hashes: the file name is empty"},
        BadCommandLine{"AnEmptySpeedAfterEquals", {"--speed=", "--headless"}, "--speed: '' is neither a number of frames a second of at least 1 nor max"},
        BadCommandLine{"ControlCharactersEscaped", {"--time", "\x1b]0;pwned\a\x1b[2J"}, "--time: '\\e]0;pwned\\x07\\e[2J' is not a time of day HH:MM:SS.hh"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& instance) { return std::string(instance.param.name); });

}  // namespace
