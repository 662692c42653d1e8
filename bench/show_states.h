// Realistic inputs for the per-frame benchmarks, recorded from a seeded run of the show's own
// stages: the particles in the middle of every emitter phase, and both morph stages.
#pragma once

#include <array>
#include <cstdint>

#include "points/particles.h"
#include "points/point_set.h"
#include "tables/trig_tables.h"

namespace bench {

inline constexpr uint16_t phaseCount = 8;
inline constexpr uint16_t recordedPhaseFrame = 250;  // the state before frame 250 of each phase

// Where a batch of stream frames starts: the particles, the emitter and a seed for the draws.
struct StreamStart {
  PointSet points;
  int16_t emitAngle;
  EmitterMode mode;
  uint32_t seed;  // Randomize is given this at the start of the batch
};

// One morph stage: its base positions and its steps.
struct MorphStage {
  PointSet base;
  PointSet step;
};

struct RecordedShow {
  std::array<StreamStart, phaseCount> stream;
  std::array<MorphStage, 2> morph;  // the collapse, then the growth into the cylinder
  std::array<int16_t, trigTableSize> degreeSine;
  std::array<int16_t, trigTableSize> degreeCosine;
};

// Recorded once, on a machine of its own, the first time it is asked for: call it before
// RunOnMachine. Leaves the tables in their degree form, as the stream needs them.
const RecordedShow& Recorded();

}  // namespace bench
