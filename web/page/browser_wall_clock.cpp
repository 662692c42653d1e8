// performance.now() as the pacer's steady clock; sleeping as a suspended show.
#include "web/page/browser_wall_clock.h"

#include <chrono>

#include "web/page/browser.h"

namespace web {

host::WallClock::Time BrowserWallClock::Now() {
  const std::chrono::duration<double, std::milli> sinceNavigation(browser::NowMilliseconds());
  return Time(std::chrono::duration_cast<Time::duration>(sinceNavigation));
}

void BrowserWallClock::SleepUntil(Time moment) {
  const std::chrono::duration<double, std::milli> left = moment - Now();
  browser::Sleep(left.count() > 0 ? left.count() : 0);
}

}  // namespace web
