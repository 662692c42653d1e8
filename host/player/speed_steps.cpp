// The speed steps: doubling and halving the frames a second between 1 and the fastest step.
#include "host/player/speed_steps.h"

#include <cstdio>

namespace host {

namespace {

// 64 frames a refresh, about 4,500 a second: beyond that only "max" is faster to the eye.
constexpr machine::Tick fastestStepTicks = machine::ticksPerRefresh / 64;
constexpr machine::Tick slowestTicks = machine::ticksPerSecond;  // one frame a second

}  // namespace

machine::Tick FasterFrameTicks(machine::Tick frameTicks) {
  if (frameTicks == 0) return 0;
  const machine::Tick halved = frameTicks / 2;
  return halved < fastestStepTicks ? 0 : halved;
}

machine::Tick SlowerFrameTicks(machine::Tick frameTicks) {
  if (frameTicks == 0) return fastestStepTicks;
  return frameTicks * 2 > slowestTicks ? slowestTicks : frameTicks * 2;
}

std::string SpeedText(machine::Tick frameTicks) {
  if (frameTicks == 0) return "speed max";
  char text[48];
  std::snprintf(text, sizeof text, "speed %.1f frames a second",
                static_cast<double>(machine::ticksPerSecond) / static_cast<double>(frameTicks));
  return text;
}

}  // namespace host
