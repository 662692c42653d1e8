// The built program's exit codes and output streams: a normal run, a heap too small for the
// Frame, help and version.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "show/show_facts.h"
#include "tests/support/child_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each test starts the program as a child process and checks its exit code and what it wrote.
// child::Run gives standard output and standard error as separate strings, while child::OnTerminal
// captures what a terminal shows, which is how text that reaches neither stream gets checked. The
// heap tests meet at show::frameBlockBytes: one byte less must end with 203, exactly that many
// must run the show. The tests share only constants, so they can run in any order.
const std::string creditLine = "A Tarvolink Intro by Sennovarrik at Tolvenia Party `96...";

// A terminal usually turns "\n" into "\r\n", so its output is stripped before comparing.
// std::remove only shifts the kept characters forward and returns the new end; without erase the
// string would keep its old length and a stale tail.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST(ExitCodes, NormalRunExitsZeroWithEmptyStandardOutput) {
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--speed", "max"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "");
}

TEST(ExitCodes, WithNoOptionsTheShowRunsToItsEnd) {
  const child::Result result = child::Run(INTRO_BINARY, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
}

// The console writes into the text screen and mirrors it to the controlling terminal only.
TEST(ExitCodes, TheCreditLineReachesTheTerminal) {
  child::OnTerminal run(INTRO_BINARY, {"--headless", "--speed", "max", "--time", "01:02:03.04"});
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(WithoutCarriageReturns(run.Output()), creditLine + "\n");
}

// The parameter is the --free-memory value, already text so that it can go straight into the
// argument list.
class FrameDoesNotFit : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameDoesNotFit, ExitsWith203AndOnlyTheRunTimeErrorOnStandardOutput) {
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--free-memory", GetParam()});
  EXPECT_EQ(result.exitCode, 203);
  // MatchesRegex has to match the whole string, so any extra output before or after the message
  // fails the test. The "\r\n" is checked as written here, since nothing is stripped from this
  // stream.
  EXPECT_THAT(result.standardOutput, MatchesRegex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  EXPECT_EQ(result.standardError, "");
}

TEST_P(FrameDoesNotFit, ShowsNothingElseOnTheTerminal) {
  child::OnTerminal run(INTRO_BINARY, {"--headless", "--free-memory", GetParam()});
  EXPECT_EQ(run.Wait(), 203);
  EXPECT_THAT(WithoutCarriageReturns(run.Output()), MatchesRegex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"));
}

// Covers both ends of the failing range: no memory at all, and the largest amount that is still
// too small.
INSTANTIATE_TEST_SUITE_P(FreeMemory, FrameDoesNotFit, ::testing::Values(std::string("0"), std::to_string(show::frameBlockBytes - 1)));

TEST(ExitCodes, AFrameThatJustFitsRunsTheShow) {
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--speed", "max", "--free-memory", std::to_string(show::frameBlockBytes)});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
}

TEST(ExitCodes, HelpListsTheSettingsAndExitsZero) {
  const child::Result result = child::Run(INTRO_BINARY, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--headless", "--time", "--speed", "--realtime", "--free-memory"}) {
    EXPECT_THAT(result.standardOutput, HasSubstr(option));
  }
  EXPECT_EQ(result.standardError, "");
}

TEST(ExitCodes, VersionPrintsTheVersionAndTheLicenceAndExitsZero) {
  const child::Result result = child::Run(INTRO_BINARY, {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  // The digit patterns let the version and year change without touching this test, while the
  // layout of the three lines stays fixed.
  EXPECT_THAT(result.standardOutput, MatchesRegex("tarvolink [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                   "Copyright \\(C\\) [0-9]+ the tarvolink authors\\.\n"
                                                   "License MIT <https://[^>]+>\\.\n"));
  EXPECT_EQ(result.standardError, "");
}

// One M:SS.hh NAME line a chapter, in the show's order, the first at the start.
TEST(ExitCodes, ChaptersListsTheChaptersAndExitsZero) {
  const child::Result result = child::Run(INTRO_BINARY, {"--chapters"});
  EXPECT_EQ(result.exitCode, 0);
  // Compared exactly, so adding, renaming or moving a chapter means updating this list. Minutes
  // carry over at sixty seconds: 59.15 is followed by 1:01.12, which is 61.12 seconds.
  EXPECT_EQ(result.standardOutput,
            "0:00.00 cloud\n0:07.17 tunnel\n0:14.32 tunnel-sweep\n0:21.47 spiral-anticlockwise\n"
            "0:28.62 spiral-clockwise\n0:35.77 four-beams\n0:42.91 twin-bars\n0:50.06 cloud-reprise\n"
            "0:57.21 collapse\n0:59.15 cylinder\n1:01.12 flash-fade\n1:02.03 credit\n");
  EXPECT_EQ(result.standardError, "");
}

}  // namespace
