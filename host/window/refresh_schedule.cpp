// The window's pacing: sleep to each refresh, show the newest at each host vsync, drop the rest.
#include "host/window/refresh_schedule.h"

#include <algorithm>
#include <cstdio>

#include "machine/clock.h"

namespace host {

RefreshSchedule::RefreshSchedule(host::WallClock& clock, std::chrono::nanoseconds hostFramePeriod)
    : clock_(clock), pacer_(clock), hostFramePeriod_(hostFramePeriod) {}

RefreshSchedule::Verdict RefreshSchedule::AtRefresh(uint64_t refresh) {
  // The refresh's own tick, not the machine's clock: the picture belongs to the boundary.
  const machine::Tick moment = refresh * machine::ticksPerRefresh;
  pacer_.WaitFor(moment);
  statistics_.latestLag = pacer_.LatestLag();
  statistics_.worstLag = std::max(statistics_.worstLag, statistics_.latestLag);

  const host::WallClock::Time now = clock_.Now();
  const host::WallClock::Time nextRefresh = pacer_.MomentOf(moment + machine::ticksPerRefresh);
  if (now >= nextRefresh) {
    ++statistics_.late;
    return Verdict::Late;
  }
  if (nextVsync_ && *nextVsync_ < now) {  // vsyncs went by with no new picture: the show paused
    *nextVsync_ += (now - *nextVsync_ + hostFramePeriod_ - std::chrono::nanoseconds(1)) / hostFramePeriod_ * hostFramePeriod_;
  }
  if (nextVsync_ && nextRefresh <= *nextVsync_) {
    ++statistics_.superseded;
    return Verdict::Superseded;
  }
  ++statistics_.shown;
  target_ = nextVsync_.value_or(now);
  presentStartedAt_ = now;
  return Verdict::Show;
}

void RefreshSchedule::Presented() {
  const host::WallClock::Time now = clock_.Now();
  if (now - presentStartedAt_ >= hostFramePeriod_ / 4) target_ = now;
  nextVsync_ = target_ + hostFramePeriod_;
}

std::string FormatStatistics(const RefreshSchedule::Statistics& statistics) {
  auto milliseconds = [](std::chrono::nanoseconds lag) { return static_cast<double>(lag.count()) / 1e6; };
  char line[200];
  std::snprintf(line, sizeof line,
                "window: %llu refreshes shown, %llu dropped (%llu between host vsyncs, %llu late); lag latest "
                "%.2f ms, worst %.2f ms",
                static_cast<unsigned long long>(statistics.shown), static_cast<unsigned long long>(statistics.Dropped()),
                static_cast<unsigned long long>(statistics.superseded), static_cast<unsigned long long>(statistics.late),
                milliseconds(statistics.latestLag), milliseconds(statistics.worstLag));
  return line;
}

}  // namespace host
