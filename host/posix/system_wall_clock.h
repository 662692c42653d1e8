// The computer's monotonic clock and the thread's sleep on it, for the real-time front ends.
#pragma once

#include "host/pacing/pacer.h"

namespace host::posix {

WallClock& SystemWallClock();

}  // namespace host::posix
