// The particle stream: 1,001 particles flying toward the viewer, re-seeded by an emitter pattern.
#pragma once

#include <cstdint>

enum class EmitterMode : uint8_t {
  Cloud = 0,                // a square cloud around the centre
  Tunnel = 1,               // the ring at random angles
  TunnelSweep = 2,          // the ring, 2° further anticlockwise for each new particle
  SpiralAnticlockwise = 3,  // the sweep, all born at nearly one depth
  SpiralClockwise = 4,      // the same, swept the other way
  FourBeams = 5,            // four square bundles on the diagonals
  TwinBars = 6,             // two upright slabs left and right
  CloudReprise = 7,         // the cloud again
};

extern EmitterMode emitterMode;  // the pattern RespawnPoint uses; set by the timeline every frame
extern int16_t emitAngle;        // the emitter's angle cursor, degrees 0..360

// The initial random cloud, three draws per particle, and emitAngle := 60. Called once, before
// the first emitter phase.
void SeedParticles();

// One stream frame: each particle moves one unit nearer, is projected at its depth from before the
// move and plotted in the shade of the depth after it, or re-seeded (and not drawn) when its
// projection is off the screen.
void UpdateParticles();

// Re-seeds particle i by emitterMode; a mode outside 0..7 leaves it as it is.
void RespawnPoint(uint16_t i);
