// MorphFrame and DrawShownPoints against the reference morph loop, over both morph stages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/on_machine.h"
#include "bench/reference_kernels.h"
#include "bench/show_states.h"
#include "display/frame.h"
#include "platform/runtime.h"
#include "morph/morph.h"
#include "points/projection.h"

namespace {

// Times the show's morph against a reference on the same recorded stages. RunStage loads a stage
// into the globals livePoints and morphStep, then computes and draws every step. The show's side
// runs inside a machine and first compares its results with the reference; a difference fails the
// run before anything is timed. The reference needs no machine, because it works on its own arrays
// and the image it is given. The constant counts two stages, so with a last step of 100 it is 2 ×
// 101 = 202 frames.
constexpr double framesPerIteration = 2 * (lastMorphFrame + 1);

// Both globals are assigned anew on each call, so a stage starts from its recorded values whatever
// ran before it.
void RunStage(const bench::MorphStage& stage) {
  livePoints = stage.base;
  morphStep = stage.step;
  for (uint16_t k = 0; k <= lastMorphFrame; ++k) {
    MorphFrame(k);
    DrawShownPoints();
  }
}

bool SamePoints(const PointSet& a, const PointSet& b) {
  return std::equal(a.X, a.X + pointCount, b.X) && std::equal(a.Y, a.Y + pointCount, b.Y) &&
         std::equal(a.Z, a.Z + pointCount, b.Z);
}

// Each stage through both, from a black image: the last frame's positions and the pixels agree.
bool ReferenceAgrees() {
  std::vector<uint8_t> image(frameImageSize);
  PointSet shown;
  for (const bench::MorphStage& stage : bench::Recorded().morph) {
    // Both images are blackened for each stage but not between its frames, so the comparison
    // covers the dots left by all the frames, not just the last.
    platform::FillMemory(frame, frameImageSize, 0);
    std::fill(image.begin(), image.end(), 0);
    RunStage(stage);
    bench::ReferenceMorphStage(stage, image.data(), shown);
    if (!SamePoints(shownPoints, shown) || !std::equal(image.begin(), image.end(), frame)) return false;
  }
  return true;
}

void MorphFrames(benchmark::State& state) {
  // The frame has to be held before ReferenceAgrees, which already clears it and draws into it.
  AcquireFrame();
  if (!ReferenceAgrees()) state.SkipWithError("the reference morph loop differs from MorphFrame + DrawShownPoints");
  const bench::RecordedShow& show = bench::Recorded();
  for (auto _ : state) {
    for (const bench::MorphStage& stage : show.morph) RunStage(stage);
  }
  ReleaseFrame();
  // The flags multiply the count by the iterations, divide by the time and invert, giving seconds
  // per frame: 202 frames in 202 µs show as 1 µs.
  state.counters["per_frame"] = benchmark::Counter(framesPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_MorphFrame(benchmark::State& state) {
  // Called ahead of the machine, so that the first request for the recording does not come from
  // inside the benchmark's program.
  bench::Recorded();
  bench::RunOnMachine(state, MorphFrames);
}

void BM_MorphFrameReference(benchmark::State& state) {
  const bench::RecordedShow& show = bench::Recorded();
  std::vector<uint8_t> image(frameImageSize);
  PointSet shown;
  for (auto _ : state) {
    for (const bench::MorphStage& stage : show.morph) bench::ReferenceMorphStage(stage, image.data(), shown);
    benchmark::DoNotOptimize(shown);
  }
  state.counters["per_frame"] = benchmark::Counter(framesPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_MorphFrame);
BENCHMARK(BM_MorphFrameReference);

}  // namespace
