// The command line's --frames option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options.h"
#include "tests/support/command_line.h"
#include "host/host_error.h"

namespace {

using harness::Parse;

TEST(FramesOption, NamesTheCaptureDirectory) {
  const host::ParseResult parsed = Parse({"--frames", "/tmp/show"});
  ASSERT_TRUE(parsed.options);
  ASSERT_TRUE(parsed.options->frames);
  EXPECT_EQ(*parsed.options->frames, "/tmp/show");
}

TEST(FramesOption, ForceLetsTheFramesReplaceWhatIsThere) {
  const host::ParseResult forced = Parse({"--frames", "/tmp/show", "--force"});
  const host::ParseResult unforced = Parse({"--frames", "/tmp/show"});
  const host::ParseResult recording = Parse({"--frames", "/tmp/show", "--record", "a.mkv", "--force"});
  ASSERT_TRUE(forced.options && unforced.options && recording.options);
  EXPECT_TRUE(forced.options->replaceFrames);
  EXPECT_FALSE(unforced.options->replaceFrames);
  EXPECT_TRUE(recording.options->replaceFrames);  // one --force for both
  EXPECT_TRUE(recording.options->record->overwrite);
}

TEST(FramesOption, AbsentMeansNoCapture) {
  const host::ParseResult parsed = Parse({"--headless"});
  ASSERT_TRUE(parsed.options);
  EXPECT_FALSE(parsed.options->frames);
}

TEST(FramesOption, AnEmptyOrMissingDirectoryIsAUsageError) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--frames", ""}, {"--frames"}}) {
    const host::ParseResult parsed = Parse(arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, host::usageExitCode);
  }
}

}  // namespace
