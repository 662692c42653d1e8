// The video's frames: drawn on several cores yet written in order, a repeat written as the frame
// before it, and the YUV that goes to the encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/record/video_frames.h"
#include "host/record/yuv_frame.h"

namespace {

using host::FrameSize;
using host::IndexedPicture;
using host::Rgb;

// Checks the path from indexed pictures to the bytes an encoder receives. Record feeds 24 numbered
// pictures through VideoFrames into this sink, which copies each span because a span does not own
// its bytes. The tests then compare runs with different thread counts and check frame sizes. The
// YUV conversion is tested apart from that, on small frames of one colour.
struct KeptFrames final : host::ByteSink {
  void WriteFrame(std::span<const uint8_t> bytes) override { frames.emplace_back(bytes.begin(), bytes.end()); }
  std::vector<std::vector<uint8_t>> frames;
};

// A graphics picture that differs from frame to frame.
IndexedPicture Numbered(int number) {
  IndexedPicture picture{host::graphicsWidth, host::graphicsHeight, std::vector<uint8_t>(320 * 200, 0), {}};
  for (int i = 0; i < 256; ++i) picture.palette[static_cast<std::size_t>(i)] = Rgb{static_cast<uint8_t>(i), 0, 255};
  // Forty scattered pixels move by 97 places per frame. The modulo keeps them in the picture:
  // frame 23's last one, 2231 + 62439 = 64670, wraps to 670.
  for (int i = 0; i < 40; ++i) picture.indices[static_cast<std::size_t>((number * 97 + i * 1601) % 64000)] = static_cast<uint8_t>(number + i);
  return picture;
}

// Frames 0-23, every fourth one a repeat of the one before.
std::vector<std::vector<uint8_t>> Record(host::Scale scale, unsigned threads) {
  const host::VideoPlan plan =
      host::PlanVideo(*host::FormatForPath("show.mp4"), FrameSize{640, 360}, scale, std::nullopt);
  KeptFrames kept;
  host::VideoFrames frames(plan, kept, threads);
  // Frames 3, 7 and so on to 23 pass false yet bring a picture of their own, so equality with the
  // frame before proves that the flag decides, not the content.
  for (int n = 0; n < 24; ++n) frames.WriteFrame(Numbered(n), n % 4 != 3);
  // Flush has to come before the copy of `kept.frames`, as frames may still be in work on the
  // threads.
  frames.Flush();
  return kept.frames;
}

TEST(VideoFrames, DrawnOnSeveralCoresComeInTheirOrder) {
  for (const host::Scale scale : {host::Scale::sharp, host::Scale::crt}) {
    const auto alone = Record(scale, 0);
    ASSERT_EQ(alone.size(), 24u);
    EXPECT_EQ(alone[0].size(), 640u * 360u * 3 / 2) << "YUV 4:2:0 at the video's size";
    EXPECT_EQ(alone[3], alone[2]) << "a repeat is the frame before it";
    EXPECT_NE(alone[4], alone[3]);
    EXPECT_EQ(Record(scale, 4), alone) << host::ScaleName(scale);
  }
}

// The size here is 640 x 400 with three bytes a pixel, not the 640 x 360 asked of the plan.
TEST(VideoFrames, NearestGoesToFfmpegAsTheMonitorPictureInRgb) {
  const auto frames = Record(host::Scale::nearest, 4);
  ASSERT_EQ(frames.size(), 24u);
  EXPECT_EQ(frames[0].size(), 640u * 400u * 3);
}

// Limited range BT.709: Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), Cb and Cr around 128 with
// 224 levels, here in floating point.
TEST(YuvFrame, ConvertsByTheBt709MatrixAndLeavesTheBars) {
  const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 120, 40}};
  for (const Rgb colour : colours) {
    // With one colour throughout, averaging pixels for chroma cannot change the expected value.
    host::RgbPicture picture{4, 2, std::vector<Rgb>(8, colour)};
    // An 8 x 4 frame has 32 bytes of Y, then 8 of Cb from byte 32 and 8 of Cr from byte 40, each
    // chroma plane 4 x 2.
    const FrameSize size{8, 4};
    std::vector<uint8_t> frame = host::BlackYuvFrame(size);
    host::StoreYuvPicture(picture, host::Rect{2, 2, 4, 2}, size, frame);
    const double r = colour.red / 255.0, g = colour.green / 255.0, b = colour.blue / 255.0;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // The divisors are 2 (1 - 0.0722) and 2 (1 - 0.2126), which bring both differences to within
    // 0.5 of zero. Pure red gives cr = 0.7874 / 1.5748 = 0.5, stored as 240.
    const double cb = (b - y) / 1.8556, cr = (r - y) / 1.5748;
    EXPECT_NEAR(frame[2 * 8 + 2], 16 + 219 * y, 1.0) << int{colour.red} << "," << int{colour.green};
    EXPECT_NEAR(frame[32 + 1 * 4 + 1], 128 + 224 * cb, 1.0);
    EXPECT_NEAR(frame[40 + 1 * 4 + 1], 128 + 224 * cr, 1.0);
    EXPECT_EQ(frame[0], 16) << "the bars stay black";
    EXPECT_EQ(frame[32], 128);
    EXPECT_EQ(frame[40], 128);
  }
  std::vector<uint8_t> frame = host::BlackYuvFrame({8, 4});
  // The rectangle fits inside the frame, so the odd x of 1 is what has to be refused.
  EXPECT_THROW(host::StoreYuvPicture(host::RgbPicture{4, 2, std::vector<Rgb>(8)}, host::Rect{1, 2, 4, 2}, {8, 4}, frame),
               host::HostError)
      << "an odd offset would split chroma samples";
}

}  // namespace
