// The show built to WebAssembly, run under node, puts the same pictures on the monitor at the same
// refreshes as this build: the two hash lists are equal, line for line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

const std::string nodeShow = std::string(INTRO_WEB_DIR) + "/tarvolink-node.js";

class NodeHashes : public ::testing::TestWithParam<const char*> {};

TEST_P(NodeHashes, EqualTheNativeList) {
  const child::Result native = child::Run(INTRO_BINARY, {"--headless", "--time", GetParam(), "--hashes", "-"});
  const child::Result node = child::Run("/usr/bin/node", {"--no-experimental-fetch", nodeShow, "--time", GetParam(), "--hashes", "-"});
  ASSERT_EQ(native.exitCode, 0) << native.standardError;
  ASSERT_EQ(node.exitCode, 0) << node.standardError;
  EXPECT_GT(native.standardOutput.size(), 4000u * 20);  // every stream frame, the morphs, the fade
  EXPECT_TRUE(node.standardOutput == native.standardOutput) << "the lists differ; node's ends:\n"
                                                            << node.standardOutput.substr(node.standardOutput.size() - 200);
}

// Midnight, a seed of its own mid-day, the last hundredth of the day.
INSTANTIATE_TEST_SUITE_P(TimesOfDay, NodeHashes, ::testing::Values("00:00:00.00", "21:07:00.50", "23:59:59.99"));

TEST(NodeShow, RefusesWhatTheCommandLineRefuses) {
  const child::Result badTime = child::Run("/usr/bin/node", {"--no-experimental-fetch", nodeShow, "--time", "24:00:00.00"});
  EXPECT_EQ(badTime.exitCode, 2);
  EXPECT_EQ(badTime.standardError, "tarvolink-node: --time: '24:00:00.00' is not a time of day HH:MM:SS.hh\n");
  const child::Result twice = child::Run("/usr/bin/node", {"--no-experimental-fetch", nodeShow, "--speed", "max", "--speed=5"});
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_EQ(twice.standardError, "tarvolink-node: option '--speed' is given more than once\n");
  const child::Result empty = child::Run("/usr/bin/node", {"--no-experimental-fetch", nodeShow, "--hashes=", "--speed", "max"});
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_EQ(empty.standardError, "tarvolink-node: --hashes: the file name is empty\n");
  const child::Result other = child::Run("/usr/bin/node", {"--no-experimental-fetch", nodeShow, "--scale", "crt"});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_EQ(other.standardError, "tarvolink-node: option '--scale' is not one this program takes\n");
}

}  // namespace
