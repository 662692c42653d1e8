// The frame stage: a ring of slots the workers draw into and the recorder's thread writes from.
#include "host/record/video_frames.h"

#include <algorithm>
#include <utility>

#include "host/record/pipe_frame.h"
#include "host/record/yuv_frame.h"

namespace host {

namespace {

constexpr std::size_t slotsPerWorker = 2;  // one being drawn while the one before waits its turn

}  // namespace

VideoFrames::VideoFrames(const VideoPlan& plan, ByteSink& encoder, unsigned threads)
    : plan_(plan), encoder_(encoder), inline_(plan.filter) {
  const unsigned workers = plan.DrawnHere() ? threads : 0;
  slots_.resize(std::max<std::size_t>(1, slotsPerWorker * workers));
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

VideoFrames::~VideoFrames() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void VideoFrames::Draw(const IndexedPicture& picture, Drawer& drawer, std::vector<uint8_t>& bytes) const {
  if (!plan_.DrawnHere()) {
    DrawPipeFrame(picture, drawer.scaled);
    const auto* rgb = reinterpret_cast<const uint8_t*>(drawer.scaled.pixels.data());
    bytes.assign(rgb, rgb + drawer.scaled.pixels.size() * sizeof(Rgb));
    return;
  }
  if (bytes.size() != plan_.PipeFrameBytes()) bytes = BlackYuvFrame(plan_.frame);  // the bars, once a buffer
  drawer.scaler.Draw(picture, Size{plan_.picture.width, plan_.picture.height}, drawer.scaled);
  StoreYuvPicture(drawer.scaled, plan_.picture, plan_.frame, bytes);
}

void VideoFrames::WriteFrame(const IndexedPicture& picture, bool changed) {
  if (count_ == slots_.size()) WriteOldest();
  Slot& slot = slots_[(oldest_ + count_) % slots_.size()];
  slot.repeat = !changed;
  slot.error = nullptr;
  if (!changed) {
    slot.state = State::drawn;
  } else if (workers_.empty()) {
    Draw(picture, inline_, slot.bytes);
    slot.state = State::drawn;
  } else {
    const std::lock_guard lock(mutex_);
    slot.picture = picture;
    slot.state = State::queued;
  }
  ++count_;
  queued_.notify_one();
  WriteDrawn();
}

void VideoFrames::Flush() {
  while (count_ > 0) WriteOldest();
}

void VideoFrames::WriteOldest() {
  Slot& slot = slots_[oldest_];
  {
    std::unique_lock lock(mutex_);
    drawn_.wait(lock, [&] { return slot.state == State::drawn; });
  }
  // Written from this thread alone; a worker touches only slots queued or being drawn.
  oldest_ = (oldest_ + 1) % slots_.size();
  --count_;
  const bool repeat = slot.repeat;
  const std::exception_ptr error = std::exchange(slot.error, nullptr);
  if (!repeat && !error) std::swap(slot.bytes, last_);
  {
    const std::lock_guard lock(mutex_);
    slot.state = State::free;
  }
  if (error) std::rethrow_exception(error);
  encoder_.WriteFrame(last_);
}

void VideoFrames::WriteDrawn() {
  while (count_ > 0) {
    {
      const std::lock_guard lock(mutex_);
      if (slots_[oldest_].state != State::drawn) return;
    }
    WriteOldest();
  }
}

void VideoFrames::Work() {
  Drawer drawer(plan_.filter);
  std::unique_lock lock(mutex_);
  for (;;) {
    Slot* next = nullptr;
    queued_.wait(lock, [&] {
      if (stopping_) return true;
      for (Slot& slot : slots_) {
        if (slot.state == State::queued) {
          next = &slot;
          return true;
        }
      }
      return false;
    });
    if (next == nullptr) return;  // stopping, nothing left to draw
    next->state = State::drawing;
    lock.unlock();
    try {
      Draw(next->picture, drawer, next->bytes);
    } catch (...) {
      next->error = std::current_exception();
    }
    lock.lock();
    next->state = State::drawn;
    drawn_.notify_all();
  }
}

}  // namespace host
