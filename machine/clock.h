// The virtual clock: time in VGA dot-clock ticks, and the timing of the 70 Hz display refresh.
#pragma once

#include <cstdint>

namespace machine {

using Tick = uint64_t;  // dot-clock ticks since the machine was switched on

inline constexpr Tick ticksPerSecond = 25'175'000;
inline constexpr Tick ticksPerMillisecond = 25'175;
inline constexpr Tick ticksPerLine = 800;
inline constexpr Tick linesPerRefresh = 449;
inline constexpr Tick ticksPerRefresh = ticksPerLine * linesPerRefresh;  // 359,200: ≈ 70.086 Hz
inline constexpr Tick visibleLines = 400;
inline constexpr Tick retraceStartLine = 412;  // vertical sync: lines 412 and 413 of each refresh
inline constexpr Tick retraceLines = 2;
inline constexpr Tick portReadTicks = 25;  // one I/O read cycle, about 1 µs

// The display refresh rate as an exact fraction, frames per second: 25,175,000 / 359,200.
inline constexpr uint64_t refreshRateNumerator = 125875;
inline constexpr uint64_t refreshRateDenominator = 1796;

}  // namespace machine
