// The show's chapters on a recording's frames: dropped outside its span, the first clipped to
// frame 0, at the video's own rate; and the metadata text ffmpeg reads them from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/player/chapters.h"
#include "host/record/recording_chapters.h"

namespace {

using host::VideoChapter;
using machine::ticksPerRefresh;

// The refresh rate as a fraction, about 70.09 frames a second: 25175000 / 359200 with 200 divided
// out of both. At this rate frames and refreshes differ by a constant, so expected chapters can be
// written as differences of Start().
constexpr host::FrameRate everyRefresh{125875, 1796};
constexpr host::FrameRate sixty{60, 1};

uint64_t Start(std::size_t chapter) { return host::ShowChapters()[chapter].firstRefresh; }
// Spans are given in ticks while chapters start at refresh numbers; this converts the one to the
// other.
machine::Tick AtRefresh(uint64_t refresh) { return refresh * ticksPerRefresh; }

struct SpanCase {
  const char* name;
  host::RecordingSpan span;
  host::FrameRate rate;
  std::vector<VideoChapter> chapters;
};

TEST(VideoChapters, KeepThoseInTheSpanAtTheVideosFrames) {
  const uint64_t credit = Start(11);
  const uint64_t tail = 3 * machine::ticksPerSecond;
  // Rounded up, as a refresh the tail covers in part still counts: 3 s are about 210.26 refreshes,
  // so the credit line gets 211 frames.
  const uint64_t wholeEnd = credit + (tail + ticksPerRefresh - 1) / ticksPerRefresh;  // refreshes recorded
  // Expected frames count from the first refresh recorded. A span opening one tick before refresh
  // Start(1) begins at Start(1), so the cloud gets no frame. In AtSixty a chapter change 92
  // refreshes in falls at ⌈78.76⌉ = 79, and the end, 210 refreshes in, at ⌈179.78⌉ = 180.
  const SpanCase cases[] = {
      {"TheWholeShowOneFrameARefresh", {0, std::nullopt, tail}, everyRefresh,
       {{"The cloud", 0, Start(1)},           {"The tunnel", Start(1), Start(2)},
        {"The tunnel sweep", Start(2), Start(3)},
        {"The anticlockwise spiral", Start(3), Start(4)},
        {"The clockwise spiral", Start(4), Start(5)},
        {"The four beams", Start(5), Start(6)},
        {"The twin bars", Start(6), Start(7)},
        {"The cloud reprise", Start(7), Start(8)},
        {"The collapse", Start(8), Start(9)},
        {"The cylinder", Start(9), Start(10)},
        {"The flash and fade", Start(10), credit},
        {"The credit line", credit, wholeEnd}}},
      {"FromWithinAChapterClipsItToTheStart", {AtRefresh(Start(2) + 10), AtRefresh(Start(3) + 5), 0}, everyRefresh,
       {{"The tunnel sweep", 0, Start(3) - Start(2) - 10}, {"The anticlockwise spiral", Start(3) - Start(2) - 10,
                                                           Start(3) - Start(2) - 5}}},
      {"AMomentWithinARefreshStartsAtTheNext", {AtRefresh(Start(1)) - 1, AtRefresh(Start(1) + 3), 0}, everyRefresh,
       {{"The tunnel", 0, 3}}},
      {"ToAtAChaptersStartLeavesItOut", {AtRefresh(Start(1)), AtRefresh(Start(2)), 0}, everyRefresh,
       {{"The tunnel", 0, Start(2) - Start(1)}}},
      // 60 a second: frame k at k / 60 s, the first showing refresh i is ⌈i × 60 × 359200 / 25175000⌉.
      {"AtSixty", {AtRefresh(912), AtRefresh(912 + 210), 0}, sixty,
       {{"The tunnel", 0, 79}, {"The tunnel sweep", 79, 180}}},
      {"NothingRecorded", {AtRefresh(credit) + tail, std::nullopt, tail}, everyRefresh, {}},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::VideoChapters(c.span, c.rate, ticksPerRefresh), c.chapters);
  }
}

TEST(VideoChapters, NoneAtAnotherSpeed) {
  // The span is the whole show, so the empty result comes from the third argument: ticksPerRefresh
  // in the cases above, here 0 or twice that.
  EXPECT_TRUE(host::VideoChapters({0, std::nullopt, 0}, everyRefresh, 0).empty());
  EXPECT_TRUE(host::VideoChapters({0, std::nullopt, 0}, everyRefresh, 2 * ticksPerRefresh).empty());
}

TEST(ChapterMetadata, ABlockAChapterInFramesAndTheSpecialCharactersEscaped) {
  const std::vector<VideoChapter> chapters = {{"The tunnel", 0, 92}, {"a=b;c#d\\e", 92, 210}};
  // TIMEBASE is the rate turned over, seconds a frame, which lets START and END stay plain frame
  // numbers: frame 92 lies at 92 × 1796 / 125875, about 1.31 s.
  EXPECT_EQ(host::ChapterMetadata(chapters, everyRefresh),
            ";FFMETADATA1\n"
            "[CHAPTER]\nTIMEBASE=1796/125875\nSTART=0\nEND=92\ntitle=The tunnel\n"
            "[CHAPTER]\nTIMEBASE=1796/125875\nSTART=92\nEND=210\ntitle=a\\=b\\;c\\#d\\\\e\n");
  // Without chapters there is no text, not even the header line.
  EXPECT_EQ(host::ChapterMetadata({}, everyRefresh), "");
}

}  // namespace
