// The video's frames as the plan says: drawn on every core (a frame each), written to the
// encoder in their order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/record/frame_sink.h"
#include "host/record/video_format.h"

namespace host {

// Nearest neighbour's frames (640 × 400 RGB, a copy and a look-up a pixel) are drawn as they
// come. The others (a filter at the video's size, then YUV) are drawn by `threads` workers, each
// with its own scaler, a few frames ahead of the one being written; 0 draws them as they come.
class VideoFrames final : public FrameSink {
 public:
  VideoFrames(const VideoPlan& plan, ByteSink& encoder, unsigned threads = std::thread::hardware_concurrency());
  ~VideoFrames() override;
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;

  void WriteFrame(const IndexedPicture& picture, bool changed) override;
  void Flush() override;

 private:
  enum class State { free, queued, drawing, drawn };
  struct Slot {
    State state = State::free;
    bool repeat = false;  // the frame before it again
    IndexedPicture picture;
    std::vector<uint8_t> bytes;
    std::exception_ptr error;
  };
  // A worker's own scaler and working picture.
  struct Drawer {
    explicit Drawer(Filter filter) : scaler(filter) {}
    PictureScaler scaler;
    RgbPicture scaled;
  };

  void Draw(const IndexedPicture& picture, Drawer& drawer, std::vector<uint8_t>& bytes) const;
  void Work();
  void WriteOldest();         // waits for the oldest frame to be drawn and writes it
  void WriteDrawn();          // writes the oldest frames already drawn, waiting for none

  VideoPlan plan_;
  ByteSink& encoder_;
  Drawer inline_;                      // draws the frames no worker draws
  std::vector<uint8_t> last_;          // the frame written last, written again for a repeat
  std::vector<Slot> slots_;            // a ring, oldest_ first, count_ in use
  std::size_t oldest_ = 0, count_ = 0;
  std::mutex mutex_;
  std::condition_variable queued_, drawn_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace host
