// The command line's recording options: the format by extension, the size, the span of time, and
// what they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/command_line/command_line.h"
#include "host/command_line/option_values.h"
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
  // The second path has a dot in its folder and capitals in its extension: the format must come
  // from the file name's own ending, whatever its case. The sizes are the defaults, since no size
  // option is given.
  for (const Case& expected : {Case{"show.mp4", host::Container::Mp4, {1600, 1200}, {1, 1}},
                               Case{"dir.v2/Show.MKV", host::Container::Mkv, {640, 400}, {1, 1}},
                               Case{"show.gif", host::Container::Gif, {640, 480}, {7, 2}}}) {
    const host::ParseResult parsed = Parse({"--record", expected.file});
    // Both levels are optional, so they are asserted before the reference below is taken; a
    // refused command line then stops the test instead of dereferencing nothing.
    ASSERT_TRUE(parsed.options && parsed.options->record) << expected.file;
    const host::RecordOptions& record = *parsed.options->record;
    // The path is kept as typed, capitals included, although the extension is matched without
    // regard to case.
    EXPECT_EQ(record.output, expected.file);
    EXPECT_EQ(record.format.container, expected.container) << expected.file;
    EXPECT_EQ(record.size, expected.size) << expected.file;
    EXPECT_TRUE(record.format.step == expected.step) << expected.file;
    EXPECT_FALSE(record.overwrite);
  }
}

// One table of size names for the video and the still picture, each named in both options' help.
TEST(SizeNames, TheVideoAndThePictureTakeEveryNameOfTheOneTable) {
  using host::command_line::Describe;
  using host::command_line::Option;
  // The list is written out again here rather than taken from the table, so a changed size in the
  // table shows up as a failure. 2160p and 4k are two names for one size.
  const std::vector<std::pair<std::string, host::Size>> expected = {
      {"720p", {1280, 720}}, {"1080p", {1920, 1080}}, {"1440p", {2560, 1440}}, {"2160p", {3840, 2160}}, {"4k", {3840, 2160}}};
  // The loop below walks only the expected names, so without this count a name added to the table
  // would go untested.
  ASSERT_EQ(host::command_line::sizeNames.size(), expected.size());
  for (const auto& [name, size] : expected) {
    SCOPED_TRACE(name);
    const host::ParseResult video = Parse({"--record", "a.mp4", "--record-size", name});
    ASSERT_TRUE(video.options && video.options->record);
    // The recording holds its size as a FrameSize and the picture as a Size, so the expected value
    // is converted for the first and compared directly for the second.
    EXPECT_EQ(video.options->record->size, (host::FrameSize{size.width, size.height}));
    const host::ParseResult still = Parse({"--picture", "a.png", "--picture-size", name});
    ASSERT_TRUE(still.options && still.options->picture);
    EXPECT_EQ(still.options->picture->size, size);
    // Help is searched for the name as plain text, so a name that parses but is not mentioned in
    // either option's help fails.
    for (const Option option : {Option::RecordSize, Option::PictureSize}) {
      EXPECT_NE(HelpOf(option).find(name), std::string_view::npos) << Describe(option).name;
    }
  }
  // The joined text keeps the table's order, and the size refusals further down quote the same
  // list word for word.
  EXPECT_EQ(host::command_line::SizeNamesText(), "720p, 1080p, 1440p, 2160p, 4k");
}

TEST(RecordOptions, SpanSizeAndForce) {
  const host::ParseResult parsed =
      Parse({"--record", "a.mp4", "--from", "1.5", "--to", "2", "--tail", "0", "--record-size", "800x600", "--force"});
  ASSERT_TRUE(parsed.options && parsed.options->record);
  const host::RecordOptions& record = *parsed.options->record;
  // Multiplying before dividing keeps the half second: in integers, 3 / 2 on its own would be 1.
  EXPECT_EQ(record.span.from, ticksPerSecond * 3 / 2);
  // --to is a moment on the show's clock, not a length after --from: from 1.5 to 2 records half a
  // second.
  EXPECT_EQ(record.span.to, 2 * ticksPerSecond);
  // A tail of 0 is a value in its own right and must not fall back to the default of three
  // seconds.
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
    // Empty when the command line names no rate; the parsed options must then hold none either,
    // rather than a filled-in default.
    std::optional<uint64_t> perSecond;
  };
  // The first and fifth cases give only a file, which pins the defaults: .mp4 is scaled sharp and
  // .mkv nearest. The last one names nearest for a .gif, which is accepted because it asks for
  // what the format does anyway; sharp and crt are refused for it in the table of refusals.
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
    // Presence is compared first because the block below is skipped when either side is empty;
    // without this line a lost rate would pass unnoticed.
    EXPECT_EQ(record.rate.has_value(), expected.perSecond.has_value()) << expected.arguments.size();
    if (record.rate && expected.perSecond) {
      // The rate is a fraction of frames per second, so 60 is held as 60 / 1.
      EXPECT_EQ(record.rate->numerator, *expected.perSecond);
      EXPECT_EQ(record.rate->denominator, 1u);
    }
  }
}

TEST(RecordOptions, DefaultsAreTheWholeShowAndAThreeSecondTail) {
  const host::ParseResult parsed = Parse({"--record", "a.mkv"});
  ASSERT_TRUE(parsed.options && parsed.options->record);
  EXPECT_EQ(parsed.options->record->span.from, 0u);
  // Without --to the end is left empty, not set to 0 or to some largest moment, so the recording
  // has no fixed end.
  EXPECT_FALSE(parsed.options->record->span.to);
  EXPECT_EQ(parsed.options->record->span.tail, 3 * ticksPerSecond);
}

// The terminal is the progress bar's and Ctrl-C stops the recording, not the show.
TEST(RecordOptions, RecordingTakesTheTerminalAndCtrlCFromTheShow) {
  const host::ParseResult recording = Parse({"--record", "a.mkv"});
  // An empty command line is the contrast: it shows that both switches are on by default and that
  // --record is what turns them off.
  const host::ParseResult watching = Parse({});
  ASSERT_TRUE(recording.options && watching.options);
  EXPECT_FALSE(recording.options->mirrorConsoleToTerminal);
  EXPECT_FALSE(recording.options->breakOnInterruptSignal);
  EXPECT_TRUE(watching.options->mirrorConsoleToTerminal);
  EXPECT_TRUE(watching.options->breakOnInterruptSignal);
}

TEST(RecordOptions, RefusedWithAUsageError) {
  // Each entry pairs a command line with its message, and several sit right at a limit. 801x600
  // fails on its odd width alone, while the picture's rule asks only for 1 to 8192, so there 0x10
  // fails on the zero. Equal --from and --to would leave an empty stretch. 8192x8192 passes the
  // range but makes 512 * 512 = 262,144 macroblocks, above 139,264; the 8192x4320 named in the
  // message makes 512 * 270 = 138,240 and fits. --from also takes chapter names, so its message
  // differs from those of --to and --tail.
  const std::vector<harness::Refused> refused = {
      {{"--record", "show.avi"}, "--record: 'show.avi' has an extension this program cannot record; use one of .mp4, .mkv, .gif"},
      {{"--record", "show"}, "--record: 'show' has an extension this program cannot record; use one of .mp4, .mkv, .gif"},
      {{"--record", ""}, "--record: the file name is empty"},
      {{"--record", "show.gif", "--record-size", "320x240"}, "--record-size applies to .mp4 only: .gif is drawn by nearest neighbour at its own size, 640x480"},
      {{"--record", "show.mp4", "--record-size", "801x600"}, "--record-size: '801x600' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--record", "show.mp4", "--record-size", "0x0"}, "--record-size: '0x0' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--record", "show.mp4", "--record-size", "800x600x2"}, "--record-size: '800x600x2' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--record", "show.mp4", "--record-size", ""}, "--record-size: '' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--record", "show.mp4", "--from", "-1"}, "--from: '-1' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--record", "show.mp4", "--from", "nan"}, "--from: 'nan' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--record", "show.mp4", "--to", "1e9"}, "--to: '1e9' is not a number of seconds from 0 to 86400"},
      {{"--record", "show.mp4", "--tail", "3s"}, "--tail: '3s' is not a number of seconds from 0 to 86400"},
      {{"--record", "show.mp4", "--from", "2", "--to", "2"}, "--to must come after --from"},
      {{"--record", "show.mp4", "--realtime"}, "--record runs at full speed; --realtime does not go with it"},
      {{"--to", "2"}, "--to needs --record FILE"},
      {{"--tail", "2"}, "--tail needs --record FILE"},
      {{"--force"}, "--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE"},
      {{"--force", "--headless"}, "--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE"},
      {{"--record-size", "800x600"}, "--record-size needs --record FILE"},
      {{"--record-rate", "60"}, "--record-rate needs --record FILE"},
      {{"--record", "show.mp4", "--scale", "blur"}, "--scale: 'blur' is none of nearest, sharp or crt"},
      {{"--record", "show.mp4", "--record-rate", "0"}, "--record-rate: '0' is neither 60 nor 50"},
      {{"--record", "show.mp4", "--record-rate", "30"}, "--record-rate: '30' is neither 60 nor 50"},
      {{"--record", "show.mp4", "--record-size", "8192x8192"}, "--record-size: 8192x8192 is larger than H.264 encodes (139,264 macroblocks of 16 x 16, e.g. 8192x4320)"},
      {{"--record", "show.mp4", "--record-size", "8k"}, "--record-size: '8k' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--record", "show.gif", "--scale", "crt"}, "--scale crt applies to the window and .mp4 only: .gif is drawn by nearest neighbour at its own size, 640x480"},
      {{"--record", "show.gif", "--scale", "sharp"}, "--scale sharp applies to the window and .mp4 only: .gif is drawn by nearest neighbour at its own size, 640x480"},
      {{"--record", "show.mkv", "--scale", "crt"}, "--scale crt applies to the window and .mp4 only: .mkv is the exact archive, 640x400 at one frame per refresh"},
      {{"--record", "show.mkv", "--record-rate", "60"}, "--record-rate applies to .mp4 only: .mkv is the exact archive, 640x400 at one frame per refresh"},
      {{"--record", "show.gif", "--record-rate", "50"}, "--record-rate applies to .mp4 only: .gif is drawn by nearest neighbour at its own size, 640x480"},
      {{"--picture", "a.png", "--record", "show.mp4"}, "--picture ends the show at its moment; --record does not go with it"},
      {{"--picture", "a.png", "--at", "-1"}, "--at: '-1' is not a number of seconds from 0 to 86400"},
      {{"--picture", "a.png", "--picture-size", "0x10"}, "--picture-size: '0x10' is neither WxH with sizes from 1 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k"},
      {{"--picture", ""}, "--picture: the file name is empty"},
      {{"--at", "3"}, "--at needs --picture FILE"},
      {{"--picture-size", "640x480"}, "--picture-size needs --picture FILE"},
  };
  // The wording is part of what is tested, so changing an option's limits, the size names or a
  // format's description means changing the entries that quote them.
  harness::ExpectEachRefused(refused);
}

}  // namespace
