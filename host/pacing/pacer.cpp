// Sleeping to the virtual clock, with the anchor moved on when the host falls too far behind.
#include "host/pacing/pacer.h"

namespace host {

WallClock::Time Pacer::MomentOf(machine::Tick now) const {
  const machine::Tick since = now - anchorTick_;
  // Whole seconds and leftover ticks are converted apart, as multiplying all of `since` by a
  // billion first would overflow far sooner.
  const auto nanoseconds = static_cast<int64_t>(since / machine::ticksPerSecond * 1'000'000'000 +
                                                since % machine::ticksPerSecond * 1'000'000'000 / machine::ticksPerSecond);
  return anchor_ + std::chrono::nanoseconds(nanoseconds);
}

bool Pacer::WaitFor(machine::Tick now) {
  const WallClock::Time wallNow = clock_.Now();
  if (!anchored_) {
    anchored_ = true;
    anchor_ = wallNow;
    anchorTick_ = now;
  }
  // Just after anchoring this equals wallNow, so that call counts as in time.
  const WallClock::Time target = MomentOf(now);
  if (wallNow <= target) {
    latestLag_ = std::chrono::nanoseconds(0);
    clock_.SleepUntil(target);
    return true;
  }
  latestLag_ = std::chrono::duration_cast<std::chrono::nanoseconds>(wallNow - target);
  // A smaller lag keeps the anchor, so later calls can catch up; beyond the limit this call still
  // returns false.
  if (latestLag_ > maxLag_) {
    anchor_ = wallNow;
    anchorTick_ = now;
  }
  return false;
}

}  // namespace host
