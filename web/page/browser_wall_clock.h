// The wall clock in a browser: performance.now(), and a sleep that yields to the page's event loop.
#pragma once

#include "host/pacing/pacer.h"

namespace web {

class BrowserWallClock final : public host::WallClock {
 public:
  Time Now() override;
  // Yields to the page until `moment` (longer while the tab is hidden or the show paused: the
  // pacer then sees a stall and goes on from where the show was).
  void SleepUntil(Time moment) override;
};

}  // namespace web
