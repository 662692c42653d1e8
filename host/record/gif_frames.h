// A recording's .gif: each frame's palette indices scaled by nearest neighbour to the GIF's size,
// straight to the GIF writer with that frame's own colours (no palette is made or approximated).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/record/frame_sink.h"
#include "host/record/gif_encoder.h"
#include "host/record/video_format.h"

namespace host {

class GifFrames final : public FrameSink {
 public:
  // Writes a GIF of `size` at `rate` frames a second on `fd` (the caller's, open until Flush).
  GifFrames(int fd, std::string name, FrameSize size, FrameRate rate);

  void WriteFrame(const IndexedPicture& picture, bool changed) override;
  void Flush() override;  // the last frame and the trailer

  std::size_t ImagesWritten() const { return encoder_.ImagesWritten(); }

 private:
  int DelayOf(uint64_t frame) const;  // hundredths, so that frame n starts at n / rate rounded

  GifEncoder encoder_;
  FrameSize size_;
  FrameRate rate_;
  uint64_t frames_ = 0;
  std::vector<uint8_t> indices_;  // the latest frame at the GIF's size
  RgbPalette palette_{};
};

}  // namespace host
