// The collapse and growth morphs: a fixed-point interpolation in 1/128 units, 101 frames a stage.
#include "morph/morph.h"

#include "display/frame.h"
#include "platform/runtime.h"
#include "points/point_set.h"
#include "points/projection.h"
#include "runtime/random.h"
#include "runtime/rounding.h"
#include "tables/trig_tables.h"

namespace {

// A step is 1.28 × the distance: after 100 frames of step / 128 the point has travelled it.
int16_t StepFor(int16_t distance) {
  return RoundNearest(static_cast<double>(static_cast<int32_t>(distance)) / 100.0 * 128.0);
}

// The product wraps to 16 bits before the division, as 16-bit arithmetic does: a step of magnitude
// 328 or more jumps at the last frames (only the stuck particle's depth reaches that).
int16_t Interpolate(int16_t base, int16_t step, uint16_t k) {
  const auto product = static_cast<int16_t>(static_cast<uint16_t>(step * k));
  return static_cast<int16_t>(static_cast<uint16_t>(base) + static_cast<uint16_t>(product / 128));
}

int16_t Negated(int16_t v) { return static_cast<int16_t>(static_cast<uint16_t>(0u - static_cast<uint16_t>(v))); }

int16_t ScaledByRadius(int16_t entry, uint16_t radius) {
  return static_cast<int16_t>(static_cast<int32_t>(entry) * static_cast<int32_t>(radius) / 256);
}

}  // namespace

void BuildCollapseSteps() {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    morphStep.X[i] = StepFor(Negated(livePoints.X[i]));
    morphStep.Y[i] = StepFor(Negated(livePoints.Y[i]));
    morphStep.Z[i] = StepFor(Negated(livePoints.Z[i]));
  }
}

void MorphFrame(uint16_t k) {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    shownPoints.X[i] = Interpolate(livePoints.X[i], morphStep.X[i], k);
    shownPoints.Y[i] = Interpolate(livePoints.Y[i], morphStep.Y[i], k);
    shownPoints.Z[i] = Interpolate(livePoints.Z[i], morphStep.Z[i], k);
  }
}

void RunMorph() {
  for (uint16_t k = 0; k <= lastMorphFrame; ++k) {
    MorphFrame(k);
    DrawShownPoints();
    PresentFrame();
    platform::DelayMs(5);
  }
}

void BuildCylinder() {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    const auto radius = static_cast<uint16_t>(15 + RandomBelow(26));
    const uint16_t turn = i & 255;
    shownPoints.X[i] = ScaledByRadius(CosineTable[turn], radius);
    shownPoints.Y[i] = static_cast<int16_t>(i / 10 - 60);
    // Computed in 32 bits, stored as its low 16: the values lie in −240..−160.
    shownPoints.Z[i] = static_cast<int16_t>(static_cast<int32_t>(SineTable[turn]) * radius / 256 - 200);
  }
}

void BuildGrowSteps() {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    morphStep.X[i] = StepFor(shownPoints.X[i]);
    morphStep.Y[i] = StepFor(shownPoints.Y[i]);
    morphStep.Z[i] = StepFor(shownPoints.Z[i]);
    livePoints.X[i] = 0;
    livePoints.Y[i] = 0;
    livePoints.Z[i] = 0;
  }
}
