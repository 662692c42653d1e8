// Which display refreshes a host shows when it is told the times of its own frames (a browser's
// animation frames), at whatever rate its display runs.
#pragma once

#include <cstdint>

#include "host/pacing/pacer.h"

namespace host {

// At each of the host's frames the newest refresh whose moment has come is shown and the ones
// before it passed over, so a 30, 60 or 144 Hz display shows the show at its own pace: fewer
// pictures, or each one once, never a slower or faster show. Real time is anchored at a frame:
// the first, and the first after Restart (a pause, a seek); a frame that comes more than the
// pacer's limit late (a hidden tab, a stall) moves the anchor on.
class FrameSchedule {
 public:
  enum class Verdict {
    Show,        // the newest refresh due at the latest frame: draw it
    Superseded,  // a newer refresh is due at the latest frame already
  };

  // `frames`: Now() is the time of the host's latest frame; SleepUntil waits for frames until one
  // comes at or after the moment. It outlives the schedule.
  explicit FrameSchedule(WallClock& frames) : frames_(frames), pacer_(frames) {}

  // Called at the start of display refresh number `refresh`; waits for the frame by which it is
  // due when it is not due yet.
  Verdict AtRefresh(uint64_t refresh);

  // Real time starts afresh at the next refresh, anchored at the frame after this call.
  void Restart() { restarting_ = true; }

 private:
  WallClock& frames_;
  Pacer pacer_;
  bool restarting_ = true;
};

}  // namespace host
