// The GIF's frames: indices scaled through the pipeline's nearest neighbour, delays in hundredths.
#include "host/record/gif_frames.h"

#include <numeric>
#include <span>
#include <utility>

namespace host {

namespace {

// Each index stands for itself: nearest neighbour moves indices, the GIF writer colours them.
constexpr std::array<uint8_t, 256> sameIndex = [] {
  std::array<uint8_t, 256> indices{};
  std::iota(indices.begin(), indices.end(), uint8_t{0});
  return indices;
}();

}  // namespace

GifFrames::GifFrames(int fd, std::string name, FrameSize size, FrameRate rate)
    : encoder_(fd, std::move(name), size.width, size.height),
      size_(size),
      rate_(rate),
      indices_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) {}

int GifFrames::DelayOf(uint64_t frame) const {
  // The start of frame n in hundredths, rounded: at 20.02 frames a second delays of 5, now and
  // then 4.
  const auto start = [this](uint64_t n) { return (n * 100 * rate_.denominator + rate_.numerator / 2) / rate_.numerator; };
  return static_cast<int>(start(frame + 1) - start(frame));
}

void GifFrames::WriteFrame(const IndexedPicture& picture, bool changed) {
  if (changed || frames_ == 0) {
    ScaleNearest(picture, sameIndex, Size{size_.width, size_.height}, std::as_writable_bytes(std::span(indices_)),
                 static_cast<std::size_t>(size_.width));
    palette_ = picture.palette;
  }
  encoder_.AddFrame(indices_, palette_, DelayOf(frames_++));
}

void GifFrames::Flush() { encoder_.Finish(); }

}  // namespace host
