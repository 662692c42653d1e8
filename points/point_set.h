// PointSet: 1,001 points as three parallel arrays of 16-bit coordinates, and its three instances.
#pragma once

#include <cstdint>

inline constexpr uint16_t lastPoint = 1000;  // points are numbered 0..1000
inline constexpr uint16_t pointCount = lastPoint + 1;

struct PointSet {
  int16_t X[pointCount];  // grows to the right
  int16_t Y[pointCount];  // grows downward on the screen
  int16_t Z[pointCount];  // grows away from the viewer; the eye is at −256
};

extern PointSet livePoints;   // the particles; the base of each morph stage
extern PointSet shownPoints;  // what a morph frame draws; the cylinder target before the growth
extern PointSet morphStep;    // per-point morph increments, in 1/128 units
