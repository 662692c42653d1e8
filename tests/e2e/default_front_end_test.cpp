// The front end a run takes with no display and no terminal, and --terminal where there is none.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/child_process.h"

namespace {

const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY="};

TEST(DefaultFrontEnd, WithoutDisplayOrTerminalRunsHeadlessAndSaysSoInOneLine) {
  const child::Result result = child::Run(INTRO_BINARY, {"--speed", "max"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  EXPECT_NE(result.standardError.find("nothing is shown"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("--record"), std::string::npos);
  EXPECT_NE(result.standardError.find("--frames"), std::string::npos);
}

TEST(DefaultFrontEnd, ForcedHeadlessSaysNothing) {
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--speed", "max"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
}

TEST(DefaultFrontEnd, ForcedTerminalWithoutOneIsAHostFailure) {
  const child::Result result = child::Run(INTRO_BINARY, {"--terminal"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.standardError.find("terminal"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
}

}  // namespace
