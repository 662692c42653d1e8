// The two morph stages: the particles collapse into the origin, then grow into a helix cylinder.
#pragma once

#include <cstdint>

inline constexpr uint16_t lastMorphFrame = 100;  // k runs 0..100

// morphStep := RoundNearest(−1.28 × live coordinate) for every point and axis. Called once, after
// the last emitter frame.
void BuildCollapseSteps();

// shownPoints := livePoints + (step × k, wrapped to 16 bits) / 128, truncated toward zero.
void MorphFrame(uint16_t k);

// One stage of 101 frames: MorphFrame, DrawShownPoints, PresentFrame and a 5 ms pause each.
void RunMorph();

// Writes the helix cylinder into shownPoints: one RandomBelow(26) per point for its radius. Needs
// the turn tables.
void BuildCylinder();

// morphStep := RoundNearest(1.28 × cylinder coordinate); livePoints := 0. Called once, after
// BuildCylinder.
void BuildGrowSteps();
