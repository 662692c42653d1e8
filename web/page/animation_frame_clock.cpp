// requestAnimationFrame's times as the frame schedule's clock.
#include "web/page/animation_frame_clock.h"

#include <chrono>

#include "web/page/browser.h"

namespace web {

// The value stands still between animation frames, so two calls within one frame return the same
// time.
host::WallClock::Time AnimationFrameClock::Now() {
  const std::chrono::duration<double, std::milli> sinceNavigation(browser::LatestAnimationFrameMilliseconds());
  return Time(std::chrono::duration_cast<Time::duration>(sinceNavigation));
}

// Tests before waiting: a moment already reached returns without spending a frame.
void AnimationFrameClock::SleepUntil(Time moment) {
  while (Now() < moment) browser::WaitForAnimationFrame();
}

}  // namespace web
