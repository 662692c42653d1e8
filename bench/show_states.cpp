// Records the benchmark inputs by running the show's stages on a machine with a fixed seed.
#include "bench/show_states.h"

#include <algorithm>

#include "bench/on_machine.h"
#include "display/frame.h"
#include "host/host_error.h"
#include "morph/morph.h"
#include "runtime/random.h"

namespace bench {

namespace {

// RecordStages fills one shared record, copying each state out before later stages overwrite it;
// Recorded triggers that run on first use and hands out the record. The seed is 12:00 in
// hundredths of a second: 12 × 3600 × 100 = 4,320,000.
constexpr uint32_t showSeed = 4'320'000;  // 12:00:00.00
constexpr uint16_t lastPhaseFrame = 500;

RecordedShow recorded;

void RecordStages() {
  AcquireFrame();
  Randomize(showSeed);
  BuildDegreeTables();
  std::copy_n(SineTable, trigTableSize, recorded.degreeSine.begin());
  std::copy_n(CosineTable, trigTableSize, recorded.degreeCosine.begin());
  SeedParticles();
  for (uint16_t m = 0; m < phaseCount; ++m) {
    for (uint16_t f = 0; f <= lastPhaseFrame; ++f) {
      if (f == recordedPhaseFrame) {
        // Copied before this frame's update, so it holds the particles after the phase's 250
        // updates for frames 0 to 249.
        recorded.stream[m] = StreamStart{livePoints, emitAngle, static_cast<EmitterMode>(m), showSeed + m};
      }
      emitterMode = static_cast<EmitterMode>(m);
      UpdateParticles();
      PresentFrame();
    }
  }
  BuildCollapseSteps();
  recorded.morph[0] = MorphStage{livePoints, morphStep};
  BuildTurnTables();
  BuildCylinder();
  BuildGrowSteps();
  recorded.morph[1] = MorphStage{livePoints, morphStep};
  BuildDegreeTables();
  ReleaseFrame();
}

}  // namespace

const RecordedShow& Recorded() {
  // The static keeps a failed result too, so later calls throw again without rerunning the stages.
  static const bool done = RunOnMachine(RecordStages);
  if (!done) throw host::HostError("recording the benchmark inputs: the show's stages failed");
  return recorded;
}

}  // namespace bench
