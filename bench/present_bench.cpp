// PresentFrame against the memory-bandwidth limit of its work: memcpy plus memset of the image.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/on_machine.h"
#include "display/frame.h"

namespace {

void PresentFrames(benchmark::State& state) {
  AcquireFrame();
  for (auto _ : state) PresentFrame();
  ReleaseFrame();
}

// The same two blocks as PresentFrame moves between: the Frame and the machine's video memory.
void CopyAndClearFrames(benchmark::State& state) {
  AcquireFrame();
  uint8_t* const screen = platform::VideoMemory();
  for (auto _ : state) {
    std::memcpy(screen, frame, frameImageSize);
    std::memset(frame, 0, frameImageSize);
    benchmark::ClobberMemory();
  }
  ReleaseFrame();
}

void BM_PresentFrame(benchmark::State& state) { bench::RunOnMachine(state, PresentFrames); }
void BM_MemcpyMemset(benchmark::State& state) { bench::RunOnMachine(state, CopyAndClearFrames); }

BENCHMARK(BM_PresentFrame);
BENCHMARK(BM_MemcpyMemset);

}  // namespace
