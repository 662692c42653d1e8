// The frame stage: frames drawn on the workers of a ring and written from the recorder's thread.
#include "host/record/video_frames.h"

#include <algorithm>
#include <utility>

#include "host/record/pipe_frame.h"
#include "host/record/yuv_frame.h"

namespace host {

// Turns each picture into encoder bytes through a ring of slots. WriteFrame fills the next slot,
// Draw converts it with one drawer's own scaler and working picture, and Write sends the results
// in order. Unchanged frames skip Draw, and Write sends last_ again for them.
unsigned VideoFrames::Drawers(const VideoPlan& plan, unsigned threads) {
  return plan.DrawnHere() ? std::min(threads, mostDrawers) : 0;
}

// frames_ is the last member, so plan_, encoder_ and last_ exist before its callbacks can run and
// outlive it.
VideoFrames::VideoFrames(const VideoPlan& plan, ByteSink& encoder, unsigned threads)
    : plan_(plan),
      encoder_(encoder),
      frames_(
          Drawers(plan, threads), OrderedWork<Frame, Drawer>::Slots{FramesInFlight(Drawers(plan, threads))},
          [this](Frame& frame, Drawer& drawer) { Draw(frame.picture, drawer, frame.bytes); },
          [this](Frame& frame) { Write(frame); }, plan.scale) {}

void VideoFrames::Draw(const IndexedPicture& picture, Drawer& drawer, PageBuffer& bytes) const {
  if (!plan_.DrawnHere()) {
    DrawPipeFrame(picture, drawer.scaled);
    const auto* rgb = reinterpret_cast<const uint8_t*>(drawer.scaled.pixels.data());
    bytes.Assign({rgb, drawer.scaled.pixels.size() * sizeof(Rgb)});
    return;
  }
  // Later draws replace only the picture's rectangle, so the bars survive when a buffer comes
  // round again.
  if (bytes.size() != plan_.PipeFrameBytes()) bytes.Assign(BlackYuvFrame(plan_.frame));  // the bars, once a buffer
  drawer.scaler.Draw(picture, Size{plan_.picture.width, plan_.picture.height}, drawer.scaled);
  StoreYuvPicture(drawer.scaled, plan_.picture, plan_.frame, bytes.Bytes());
}

void VideoFrames::WriteFrame(const IndexedPicture& picture, bool changed) {
  Frame& frame = frames_.Next();
  frame.repeat = !changed;
  if (changed) {
    frame.picture = picture;
    frames_.Submit();
  } else {
    // This slot's bytes are stale here; the repeat flag keeps Write from sending them.
    frames_.SubmitDone();
  }
  frames_.WriteDone();
}

void VideoFrames::Flush() { frames_.Flush(); }

void VideoFrames::Write(Frame& frame) {
  // Swapping avoids a copy and gives the slot the previous frame's buffer to draw into.
  if (!frame.repeat) std::swap(frame.bytes, last_);
  encoder_.WriteFrame(last_.Bytes());
}

}  // namespace host
