// tarvolink --frames DIR as a user runs it: the frames of a whole show, reproducible by --time at any
// --speed, and a capture that cannot be written ending with exit code 3 and the path named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "show/show_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int hostFailureExitCode = 3;

std::string FrameName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", number);
  return name;
}

std::vector<std::string> FrameNames(int count) {
  std::vector<std::string> names;
  for (int number = 1; number <= count; ++number) names.push_back(FrameName(number));
  return names;
}

TEST(FrameCapture, TwoRunsAtOneTimeOfDayWriteTheSameFramesWhateverTheSpeed) {
  scratch::TemporaryDirectory scratchDirectory;
  const fs::path flatOut = scratchDirectory.Path() / "max";
  const fs::path paced = scratchDirectory.Path() / "slow" / "frames";  // made with its parent
  const child::Result first = child::Run(INTRO_BINARY, {"--frames", flatOut.string(), "--time", "07:45:12.34", "--speed", "max"});
  const child::Result second = child::Run(INTRO_BINARY, {"--frames", paced.string(), "--time", "07:45:12.34", "--speed", "35"});
  ASSERT_EQ(first.exitCode, 0) << first.standardError;
  ASSERT_EQ(second.exitCode, 0) << second.standardError;
  EXPECT_EQ(first.standardOutput, "");

  const std::vector<std::string> names = scratch::SortedNames(flatOut);
  ASSERT_EQ(names, FrameNames(show::screenWrites));  // the presents and the flash
  ASSERT_EQ(scratch::SortedNames(paced), names);
  std::uintmax_t bytes = 0;
  for (const std::string& name : names) bytes += fs::file_size(flatOut / name);
  char size[32];
  std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
  EXPECT_EQ(first.standardError, "tarvolink: wrote " + flatOut.string() + ": " + std::to_string(names.size()) +
                                     " frames, " + size + "\n")
      << "the one line a capture leaves";
  int differing = 0;
  for (const std::string& name : names) {
    if (scratch::ReadWholeFile(flatOut / name) != scratch::ReadWholeFile(paced / name)) {
      if (++differing <= 3) ADD_FAILURE() << name << " differs between the runs";
    }
  }
  EXPECT_EQ(differing, 0);
}

class UnwritableCapture : public ::testing::Test {
 protected:
  UnwritableCapture() {
    std::FILE* file = std::fopen(regularFile.c_str(), "w");
    if (file != nullptr) std::fclose(file);
  }
  scratch::TemporaryDirectory scratchDirectory;
  fs::path regularFile = scratchDirectory.Path() / "a-file";
};

// These fail for root too, as CI runs.
TEST_F(UnwritableCapture, ADirectoryThatCannotBeMadeEndsWithExitCode3AndItsPath) {
  for (const fs::path& directory : {regularFile / "frames", fs::path("/proc/tarvolink-frames")}) {
    SCOPED_TRACE(directory.string());
    const child::Result result = child::Run(INTRO_BINARY, {"--frames", directory.string(), "--speed", "max"});
    EXPECT_EQ(result.exitCode, hostFailureExitCode);
    EXPECT_THAT(result.standardError, HasSubstr(directory.string()));
    EXPECT_EQ(result.standardOutput, "");
  }
}

// Frames grow from about 900 to 3,400 bytes: under a 3,100-byte file-size limit (ulimit -f) the
// run gets a write error part-way, which is an error with the reason, not a death by SIGXFSZ.
TEST_F(UnwritableCapture, AFileSizeLimitMidShowEndsWithExitCode3AndLeavesOnlyWholeFrames) {
  const fs::path frames = scratchDirectory.Path() / "frames";
  const child::Result result =
      child::Run(INTRO_BINARY, {"--frames", frames.string(), "--speed", "max", "--time", "12:00:00.00"}, {}, 3100);
  EXPECT_EQ(result.exitCode, hostFailureExitCode);
  EXPECT_THAT(result.standardError, HasSubstr("File too large"));
  const std::vector<std::string> names = scratch::SortedNames(frames);
  ASSERT_FALSE(names.empty());
  EXPECT_LT(names.size(), 4211u);
  EXPECT_EQ(names, FrameNames(static_cast<int>(names.size())));  // no hidden partial among them
  EXPECT_THAT(result.standardError, HasSubstr((frames / FrameName(static_cast<int>(names.size()) + 1)).string()));
}

}  // namespace
