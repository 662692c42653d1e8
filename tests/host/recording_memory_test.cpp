// The recording's memory: what its frames in flight need, and a size refused where the machine
// has less.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "host/record/recording_memory.h"
#include "host/record/video_frames.h"

namespace {

using host::FrameSize;
using host::Scale;

constexpr uint64_t gigabyte = 1'000'000'000;

host::RecordOptions Recording(const char* file, FrameSize size, Scale scale) {
  const host::VideoFormat format = *host::FormatForPath(file);
  return host::RecordOptions{file, format, size, {}, false, scale, std::nullopt};
}

struct MemoryCase {
  const char* name;
  const char* file;
  FrameSize size;
  Scale scale;
  uint64_t available;
  bool refused;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class RecordingMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RecordingMemory, RefusesOnlyWhatCannotFitWithOneLine) {
  const MemoryCase& c = GetParam();
  const std::optional<std::string> refusal =
      host::RecordingMemoryRefusal(Recording(c.file, c.size, c.scale), 16, 16, c.available);
  EXPECT_EQ(refusal.has_value(), c.refused) << refusal.value_or("");
  if (refusal) {
    EXPECT_THAT(*refusal, ::testing::StartsWith("--record-size " + std::to_string(c.size.width) + "x" +
                                                std::to_string(c.size.height) + " in crt: its frames in flight need at least "));
    EXPECT_THAT(*refusal, ::testing::EndsWith(" of memory, and this machine has 4.0 GB available"));
    EXPECT_EQ(refusal->find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RecordingMemory,
    ::testing::Values(
        // 53.5 MB a frame in YUV: the encoder's frames alone are over 4 GB.
        MemoryCase{"TheLargestH264InCrtOnFourGigabytes", "show.mp4", {8192, 4352}, Scale::crt, 4 * gigabyte, true},
        MemoryCase{"TheLargestH264InCrtOnSixtyFourGigabytes", "show.mp4", {8192, 4352}, Scale::crt, 64 * gigabyte, false},
        MemoryCase{"FourKInCrtOnFourGigabytes", "show.mp4", {3840, 2160}, Scale::crt, 4 * gigabyte, false},
        MemoryCase{"TheDefaultOnHalfAGigabyte", "show.mp4", {1600, 1200}, Scale::nearest, gigabyte / 2, false},
        MemoryCase{"AGifOnAHundredMegabytes", "show.gif", {320, 200}, Scale::nearest, gigabyte / 10, false}),
    [](const ::testing::TestParamInfo<MemoryCase>& instance) { return std::string(instance.param.name); });

// The frames drawn ahead are the drawers', so more workers need more up to the most drawers, and
// no more past them; ffmpeg's nearest-neighbour frames come at the pipe's small size whatever the
// video's.
TEST(RecordingMemoryNeed, GrowsWithTheDrawersAndTheFrameSize) {
  const host::RecordOptions crt = Recording("show.mp4", {3840, 2160}, Scale::crt);
  EXPECT_GT(host::RecordingMemoryNeed(crt, 16, 16), host::RecordingMemoryNeed(crt, 1, 16));
  const unsigned most = host::VideoFrames::mostDrawers;
  EXPECT_GT(host::RecordingMemoryNeed(crt, most, 16), host::RecordingMemoryNeed(crt, most - 1, 16));
  EXPECT_EQ(host::RecordingMemoryNeed(crt, 64, 16), host::RecordingMemoryNeed(crt, most, 16));
  EXPECT_GT(host::RecordingMemoryNeed(crt, 1, 16), host::RecordingMemoryNeed(Recording("show.mp4", {1920, 1080}, Scale::crt), 1, 16));
  const host::RecordOptions nearest = Recording("show.mp4", {3840, 2160}, Scale::nearest);
  EXPECT_LT(host::RecordingMemoryNeed(nearest, 16, 16), host::RecordingMemoryNeed(crt, 16, 16));
}

}  // namespace
