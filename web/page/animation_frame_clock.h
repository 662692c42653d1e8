// The page's animation frames as a clock: what the show is paced by, so that it keeps its own pace
// on a display of any rate, as the window does.
#pragma once

#include "host/pacing/pacer.h"

namespace web {

class AnimationFrameClock final : public host::WallClock {
 public:
  // The time of the latest animation frame (performance.now()'s time base).
  Time Now() override;
  // Waits for animation frames until one comes at or after `moment`.
  void SleepUntil(Time moment) override;
};

}  // namespace web
