// Pacing to the host's frames: wait for the frame a refresh is due by, show the newest due there.
#include "host/pacing/frame_schedule.h"

#include <chrono>

namespace host {

FrameSchedule::Verdict FrameSchedule::AtRefresh(uint64_t refresh) {
  if (restarting_) {
    // A frame of its own: the latest one may be long past (before a pause) or already drawn.
    restarting_ = false;
    frames_.SleepUntil(frames_.Now() + std::chrono::nanoseconds(1));
    pacer_.Restart();
  }
  // The refresh's own tick, not the machine's clock: the picture belongs to the boundary.
  const machine::Tick moment = refresh * machine::ticksPerRefresh;
  pacer_.WaitFor(moment);
  return pacer_.MomentOf(moment + machine::ticksPerRefresh) <= frames_.Now() ? Verdict::Superseded : Verdict::Show;
}

}  // namespace host
