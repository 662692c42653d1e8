// The whole show on a headless machine, as tarvolink --headless runs it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/on_machine.h"
#include "show/show.h"
#include "show/show_facts.h"

namespace {

constexpr double presentsPerShow = show::framesPresented;

// At --speed max: counters give presented frames per second.
void BM_WholeShow(benchmark::State& state) {
  for (auto _ : state) {
    const auto pc = std::make_unique<machine::Machine>(bench::FlatOutSettings(), std::vector<machine::FrontEnd*>{});
    if (pc->Run(ProgramEntry) != 0) state.SkipWithError("the show did not end with code 0");
  }
  state.counters["fps"] = benchmark::Counter(presentsPerShow, benchmark::Counter::kIsIterationInvariantRate);
}

// At the default speed, one frame a refresh: the show's own length in virtual seconds, the real
// time that a capture is measured against.
void BM_WholeShowAtRefreshSpeed(benchmark::State& state) {
  machine::Settings settings = bench::FlatOutSettings();
  settings.frameTicks = machine::ticksPerRefresh;
  machine::Tick length = 0;
  for (auto _ : state) {
    const auto pc = std::make_unique<machine::Machine>(settings, std::vector<machine::FrontEnd*>{});
    if (pc->Run(ProgramEntry) != 0) state.SkipWithError("the show did not end with code 0");
    length = pc->Now();
  }
  state.counters["virtual_seconds"] = static_cast<double>(length) / machine::ticksPerSecond;
}

BENCHMARK(BM_WholeShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeShowAtRefreshSpeed)->Unit(benchmark::kMillisecond);

}  // namespace
