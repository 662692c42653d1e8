// The built program's exit codes and output streams.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

TEST(ExitCodes, NormalRunExitsZeroWithEmptyStandardOutput) {
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--speed", "max"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
}

}  // namespace
