// UpdateParticles against the reference stream loop, over the particles of every emitter phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/on_machine.h"
#include "bench/reference_kernels.h"
#include "bench/show_states.h"
#include "display/frame.h"
#include "platform/runtime.h"
#include "runtime/random.h"
#include "tables/trig_tables.h"

namespace {

// Times UpdateParticles in batches that restart from recorded states. StartBatch sets the shared
// points, angle, mode and random seed, and the following calls advance them frame by frame. Inside
// the machine, one batch of each recorded phase is first checked against the reference loop, and a
// mismatch fails the run. The reference benchmark then does the same batches on local copies,
// outside any machine.
constexpr uint16_t batchFrames = 50;  // stream frames from each phase's recorded state
// This has to match the loops below: show.stream must hold phaseCount entries, each run for
// batchFrames frames, or per_frame comes out wrong.
constexpr double framesPerIteration = bench::phaseCount * batchFrames;

// The seed belongs to the state as much as the points do. Without it a repeated batch would draw
// other random numbers, re-seed its particles elsewhere and part from the reference, which starts
// from the same seed.
void StartBatch(const bench::StreamStart& start) {
  livePoints = start.points;
  emitAngle = start.emitAngle;
  emitterMode = start.mode;
  Randomize(start.seed);
}

// The comparison is exact, with no tolerance: both sides compute in integers, so one differing
// coordinate means a different calculation.
bool SamePoints(const PointSet& a, const PointSet& b) {
  return std::equal(a.X, a.X + pointCount, b.X) && std::equal(a.Y, a.Y + pointCount, b.Y) &&
         std::equal(a.Z, a.Z + pointCount, b.Z);
}

// One batch of every phase through both, from a black image: positions, angle and pixels agree.
bool ReferenceAgrees() {
  const bench::RecordedShow& show = bench::Recorded();
  std::vector<uint8_t> image(frameImageSize);
  bench::StreamEnd end;
  for (const bench::StreamStart& start : show.stream) {
    // Cleared once a batch, not once a frame: the dots of all 50 frames pile up in both images,
    // and a stray dot in an early frame still shows unless a later one covers it.
    platform::FillMemory(frame, frameImageSize, 0);
    std::fill(image.begin(), image.end(), 0);
    StartBatch(start);
    for (uint16_t f = 0; f < batchFrames; ++f) UpdateParticles();
    bench::ReferenceStreamFrames(start, show, batchFrames, image.data(), end);
    // The angle is compared too, since it can drift while the positions still agree: it only
    // reaches a point at the next re-seeding.
    if (!SamePoints(livePoints, end.points) || emitAngle != end.emitAngle ||
        !std::equal(image.begin(), image.end(), frame)) {
      return false;
    }
  }
  return true;
}

void StreamFrames(benchmark::State& state) {
  AcquireFrame();
  BuildDegreeTables();  // a whole show run before this one left the turn tables
  // A skipped run does not enter the timed loop but still goes on to ReleaseFrame.
  if (!ReferenceAgrees()) state.SkipWithError("the reference stream loop differs from UpdateParticles");
  const bench::RecordedShow& show = bench::Recorded();
  for (auto _ : state) {
    for (const bench::StreamStart& start : show.stream) {
      // Restoring the state is inside the timing, spread over the 50 frames of the batch; the
      // reference likewise pays for its copies in and out.
      StartBatch(start);
      for (uint16_t f = 0; f < batchFrames; ++f) UpdateParticles();
    }
  }
  ReleaseFrame();
  state.counters["per_frame"] = benchmark::Counter(framesPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_UpdateParticles(benchmark::State& state) {
  bench::Recorded();
  bench::RunOnMachine(state, StreamFrames);
}

void BM_UpdateParticlesReference(benchmark::State& state) {
  const bench::RecordedShow& show = bench::Recorded();
  // Never cleared between batches, which does not affect the timing: the reference writes its
  // pixels without reading what is there.
  std::vector<uint8_t> image(frameImageSize);
  bench::StreamEnd end;
  for (auto _ : state) {
    for (const bench::StreamStart& start : show.stream) {
      bench::ReferenceStreamFrames(start, show, batchFrames, image.data(), end);
    }
    benchmark::DoNotOptimize(end);
  }
  state.counters["per_frame"] = benchmark::Counter(framesPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_UpdateParticles);
BENCHMARK(BM_UpdateParticlesReference);

}  // namespace
