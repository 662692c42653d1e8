// The particle stream and its eight emitter patterns.
#include "points/particles.h"

#include "points/point_set.h"
#include "points/projection.h"
#include "runtime/processor_versions.h"
#include "runtime/random.h"
#include "tables/trig_tables.h"

// Keeps a fixed pool of particles streaming toward the eye: each update moves and projects every
// particle, and one that lands off the screen is reborn in its own slot of livePoints. emitterMode
// picks the pattern of a rebirth, so a change of mode reaches the picture gradually. emitAngle
// carries over from one ring rebirth to the next, even across modes. SeedParticles comes first,
// and the ring patterns also need the sine and cosine tables built.
EmitterMode emitterMode;
int16_t emitAngle;

namespace {

// A draw shifted into a signed range: RandomBelow(n) + offset, as a 16-bit value.
int16_t DrawFrom(uint16_t n, int16_t offset) {
  // Draw 30 with offset −100 gives 30 + 65436 = 65466, which reads back as −70.
  return static_cast<int16_t>(static_cast<uint16_t>(RandomBelow(n) + static_cast<uint16_t>(offset)));
}

// The ring of radius 32: table entry / 8, rounded down (an arithmetic shift), not toward zero.
void PlaceOnRing(uint16_t i) {
  livePoints.X[i] = static_cast<int16_t>(SineTable[emitAngle] >> 3);
  livePoints.Y[i] = static_cast<int16_t>(CosineTable[emitAngle] >> 3);
}

void StepAngleAnticlockwise() {
  emitAngle = static_cast<int16_t>(emitAngle + 2);
  // 360 itself is kept and 362 becomes 2, so the tables are read at index 360 too.
  if (emitAngle > 360) emitAngle = static_cast<int16_t>(emitAngle - 360);
}

void StepAngleClockwise() {
  emitAngle = static_cast<int16_t>(emitAngle - 2);
  if (emitAngle < 0) emitAngle = static_cast<int16_t>(emitAngle + 360);
}

void SeedCloudPoint(uint16_t i) {
  livePoints.X[i] = DrawFrom(200, -100);
  livePoints.Y[i] = DrawFrom(200, -100);
  livePoints.Z[i] = DrawFrom(100, 0);
}

int16_t Negated(int16_t size) { return static_cast<int16_t>(-size); }

}  // namespace

void SeedParticles() {
  for (uint16_t i = 0; i <= lastPoint; ++i) SeedCloudPoint(i);
  emitAngle = 60;
}

void RespawnPoint(uint16_t i) {
  switch (emitterMode) {
    case EmitterMode::Cloud:
    case EmitterMode::CloudReprise:
      SeedCloudPoint(i);
      break;
    case EmitterMode::Tunnel:
      // The last random angle stays in emitAngle, and a later sweep goes on from it.
      emitAngle = static_cast<int16_t>(RandomBelow(360));
      PlaceOnRing(i);
      livePoints.Z[i] = DrawFrom(100, 0);
      break;
    case EmitterMode::TunnelSweep:
      StepAngleAnticlockwise();
      PlaceOnRing(i);
      livePoints.Z[i] = DrawFrom(100, 0);
      break;
    case EmitterMode::SpiralAnticlockwise:
      StepAngleAnticlockwise();
      PlaceOnRing(i);
      livePoints.Z[i] = DrawFrom(20, 80);
      break;
    case EmitterMode::SpiralClockwise:
      StepAngleClockwise();
      PlaceOnRing(i);
      livePoints.Z[i] = DrawFrom(20, 80);
      break;
    case EmitterMode::FourBeams: {  // both sizes are drawn before either sign
      int16_t q = DrawFrom(20, 20);
      int16_t p = DrawFrom(20, 20);
      if (RandomBelow(2) == 1) p = Negated(p);
      if (RandomBelow(2) == 1) q = Negated(q);
      livePoints.X[i] = p;
      livePoints.Y[i] = q;
      livePoints.Z[i] = DrawFrom(20, 80);
      break;
    }
    case EmitterMode::TwinBars: {
      // Drawn before p: swapping the draws would change the show a given seed produces.
      const int16_t q = DrawFrom(80, -40);
      int16_t p = DrawFrom(20, 20);
      if (RandomBelow(2) == 1) p = Negated(p);
      livePoints.X[i] = p;
      livePoints.Y[i] = q;
      livePoints.Z[i] = DrawFrom(20, 80);
      break;
    }
  }
}

PROCESSOR_VERSIONS void UpdateParticles() {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    const int16_t x = livePoints.X[i];
    const int16_t y = livePoints.Y[i];
    const int16_t z = livePoints.Z[i];
    // A particle at x = 0, y = 0 projects to (160, 100) at every depth, so it never respawns and
    // its depth keeps falling.
    const auto nearer = static_cast<int16_t>(static_cast<uint16_t>(z) - 1);
    livePoints.Z[i] = nearer;
    const ScreenPosition position = ProjectPoint(x, y, z);
    if (position.visible) {
      PlotPoint(position, DepthColour(nearer));
    } else {
      // Replaces the depth stored above; the newborn is first projected in the next update.
      RespawnPoint(i);
    }
  }
}
