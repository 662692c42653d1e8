// The command line's recording options: the format by extension, the size, the span of time, and
// what they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "tests/support/command_line.h"
#include "host/host_error.h"

namespace {

using machine::ticksPerSecond;

using harness::Parse;

TEST(RecordOptions, ExtensionChoosesTheFormatAndItsSize) {
  struct Case {
    const char* file;
    host::Container container;
    host::FrameSize size;
    host::FrameStep step;
  };
  for (const Case& expected : {Case{"show.mp4", host::Container::Mp4, {1600, 1200}, {1, 1}},
                               Case{"dir.v2/Show.MKV", host::Container::Mkv, {640, 400}, {1, 1}},
                               Case{"show.gif", host::Container::Gif, {640, 480}, {7, 2}}}) {
    const host::ParseResult parsed = Parse({"--record", expected.file});
    ASSERT_TRUE(parsed.options && parsed.options->record) << expected.file;
    const host::RecordOptions& record = *parsed.options->record;
    EXPECT_EQ(record.output, expected.file);
    EXPECT_EQ(record.format.container, expected.container) << expected.file;
    EXPECT_EQ(record.size, expected.size) << expected.file;
    EXPECT_TRUE(record.format.step == expected.step) << expected.file;
    EXPECT_FALSE(record.overwrite);
  }
}

TEST(RecordOptions, SpanSizeAndForce) {
  const host::ParseResult parsed =
      Parse({"--record", "a.mp4", "--from", "1.5", "--to", "2", "--tail", "0", "--record-size", "800x600", "--force"});
  ASSERT_TRUE(parsed.options && parsed.options->record);
  const host::RecordOptions& record = *parsed.options->record;
  EXPECT_EQ(record.span.from, ticksPerSecond * 3 / 2);
  EXPECT_EQ(record.span.to, 2 * ticksPerSecond);
  EXPECT_EQ(record.span.tail, 0u);
  EXPECT_EQ(record.size, (host::FrameSize{800, 600}));
  EXPECT_TRUE(record.overwrite);
}

// A video site's names, the scale and the rate; the archive and the GIF keep nearest.
TEST(RecordOptions, SizeNamesScaleAndRate) {
  struct Case {
    std::vector<std::string> arguments;
    host::FrameSize size;
    host::Scale scale;
    std::optional<uint64_t> perSecond;
  };
  for (const Case& expected : {
           Case{{"--record", "a.mp4"}, {1600, 1200}, host::Scale::sharp, std::nullopt},
           Case{{"--record", "a.mp4", "--record-size", "1080p", "--scale", "crt"}, {1920, 1080}, host::Scale::crt, std::nullopt},
           Case{{"--record", "a.mp4", "--record-size", "4k", "--record-rate", "60"}, {3840, 2160}, host::Scale::sharp, 60},
           Case{{"--record", "a.mp4", "--record-size", "720p", "--record-rate", "50", "--scale", "nearest"}, {1280, 720},
                host::Scale::nearest, 50},
           Case{{"--record", "a.mkv"}, {640, 400}, host::Scale::nearest, std::nullopt},
           Case{{"--record", "a.gif", "--scale", "nearest"}, {640, 480}, host::Scale::nearest, std::nullopt},
       }) {
    const host::ParseResult parsed = Parse(expected.arguments);
    ASSERT_TRUE(parsed.options && parsed.options->record) << expected.arguments[1];
    const host::RecordOptions& record = *parsed.options->record;
    EXPECT_EQ(record.size, expected.size) << expected.arguments.size();
    EXPECT_EQ(record.scale, expected.scale) << expected.arguments.size();
    EXPECT_EQ(record.rate.has_value(), expected.perSecond.has_value()) << expected.arguments.size();
    if (record.rate && expected.perSecond) {
      EXPECT_EQ(record.rate->numerator, *expected.perSecond);
      EXPECT_EQ(record.rate->denominator, 1u);
    }
  }
}

TEST(RecordOptions, DefaultsAreTheWholeShowAndAThreeSecondTail) {
  const host::ParseResult parsed = Parse({"--record", "a.mkv"});
  ASSERT_TRUE(parsed.options && parsed.options->record);
  EXPECT_EQ(parsed.options->record->span.from, 0u);
  EXPECT_FALSE(parsed.options->record->span.to);
  EXPECT_EQ(parsed.options->record->span.tail, 3 * ticksPerSecond);
}

// The terminal is the progress bar's and Ctrl-C stops the recording, not the show.
TEST(RecordOptions, RecordingTakesTheTerminalAndCtrlCFromTheShow) {
  const host::ParseResult recording = Parse({"--record", "a.mkv"});
  const host::ParseResult watching = Parse({});
  ASSERT_TRUE(recording.options && watching.options);
  EXPECT_FALSE(recording.options->mirrorConsoleToTerminal);
  EXPECT_FALSE(recording.options->breakOnInterruptSignal);
  EXPECT_TRUE(watching.options->mirrorConsoleToTerminal);
  EXPECT_TRUE(watching.options->breakOnInterruptSignal);
}

TEST(RecordOptions, RefusedWithAUsageError) {
  const std::vector<std::vector<std::string>> refused = {
      {"--record", "show.avi"},
      {"--record", "show"},
      {"--record", ""},
      {"--record", "show.gif", "--record-size", "320x240"},
      {"--record", "show.mp4", "--record-size", "801x600"},
      {"--record", "show.mp4", "--record-size", "0x0"},
      {"--record", "show.mp4", "--record-size", "800x600x2"},
      {"--record", "show.mp4", "--record-size", ""},
      {"--record", "show.mp4", "--from", "-1"},
      {"--record", "show.mp4", "--from", "nan"},
      {"--record", "show.mp4", "--to", "1e9"},
      {"--record", "show.mp4", "--tail", "3s"},
      {"--record", "show.mp4", "--from", "2", "--to", "2"},
      {"--record", "show.mp4", "--realtime"},
      {"--to", "2"},
      {"--tail", "2"},
      {"--force"},
      {"--force", "--headless"},
      {"--record-size", "800x600"},
      {"--record-rate", "60"},
      {"--record", "show.mp4", "--scale", "blur"},
      {"--record", "show.mp4", "--record-rate", "0"},
      {"--record", "show.mp4", "--record-rate", "30"},
      {"--record", "show.mp4", "--record-size", "8192x8192"},
      {"--record", "show.mp4", "--record-size", "8k"},
      {"--record", "show.gif", "--scale", "crt"},
      {"--record", "show.gif", "--scale", "sharp"},
      {"--record", "show.mkv", "--scale", "crt"},
      {"--record", "show.mkv", "--record-rate", "60"},
      {"--record", "show.gif", "--record-rate", "50"},
      {"--picture", "a.png", "--record", "show.mp4"},
      {"--picture", "a.png", "--at", "-1"},
      {"--picture", "a.png", "--picture-size", "0x10"},
      {"--picture", ""},
      {"--at", "3"},
      {"--picture-size", "640x480"},
  };
  harness::ExpectEachRefused(refused);
}

}  // namespace
