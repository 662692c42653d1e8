// The processor's speed as the + and - keys step it: the same setting as --speed, the processor
// time one frame of the show takes.
#pragma once

#include <string>

#include "machine/clock.h"

namespace host {

// A step up: twice the frames a second, and beyond the fastest step no limit at all (0 ticks).
// Unlimited stays unlimited.
machine::Tick FasterFrameTicks(machine::Tick frameTicks);
// A step down: half the frames a second, from unlimited to the fastest step; never below one
// frame a second, the slowest --speed takes.
machine::Tick SlowerFrameTicks(machine::Tick frameTicks);

// "speed 70.1 frames a second" or "speed max".
std::string SpeedText(machine::Tick frameTicks);

}  // namespace host
