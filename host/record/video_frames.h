// The video's frames as the plan says: drawn by a few workers (a frame each), written to the
// encoder in their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/posix/usable_cores.h"
#include "host/record/frame_sink.h"
#include "host/record/ordered_work.h"
#include "host/record/page_buffer.h"
#include "host/record/video_format.h"

namespace host {

// Nearest neighbour's frames (640 × 400 RGB, a copy and a look-up a pixel) are drawn as they
// come. The others (a scale at the video's size, then YUV) are drawn by `threads` workers (at
// most mostDrawers), each with its own scaler, a few frames ahead of the one being written; 0
// draws them as they come. The frames' bytes are in whole pages, which the encoder may take by
// reference.
class VideoFrames final : public FrameSink {
 public:
  // Enough to keep an encoder on every core fed (a 4K crt frame takes a fifth of the processor
  // time that x264 takes for it), and no more: the drawers' scalers and pictures (about 40 MiB
  // each for crt's text screen at 4K) and the frames in flight (one a drawer and two waiting
  // their turn) bound the memory, whatever the core count.
  static constexpr unsigned mostDrawers = 4;
  static constexpr unsigned framesWaiting = 2;
  // The frames drawn or waiting at once with `drawers` drawing.
  static constexpr std::size_t FramesInFlight(unsigned drawers) { return drawers == 0 ? 1 : drawers + framesWaiting; }

  VideoFrames(const VideoPlan& plan, ByteSink& encoder, unsigned threads = posix::UsableCores());
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;

  // The threads that draw `plan`'s frames when `threads` are offered.
  static unsigned Drawers(const VideoPlan& plan, unsigned threads);

  void WriteFrame(const IndexedPicture& picture, bool changed) override;
  void Flush() override;

 private:
  struct Frame {
    bool repeat = false;  // the frame before it again
    IndexedPicture picture;
    PageBuffer bytes;
  };
  // A worker's own scaler and working picture.
  struct Drawer {
    explicit Drawer(Scale scale) : scaler(scale) {}
    PictureScaler scaler;
    RgbPicture scaled;
  };

  void Draw(const IndexedPicture& picture, Drawer& drawer, PageBuffer& bytes) const;
  void Write(Frame& frame);

  VideoPlan plan_;
  ByteSink& encoder_;
  PageBuffer last_;  // the frame written last, written again for a repeat
  OrderedWork<Frame, Drawer> frames_;
};

}  // namespace host
