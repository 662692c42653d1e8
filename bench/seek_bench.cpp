// A seek as the player makes it: the program run again from its start, flat out with nothing
// drawn, to the refresh sought, at the default speed. The last refresh before the fade ends is
// the farthest a seek goes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/on_machine.h"
#include "show/show.h"

namespace {

// Ends the run at the refresh sought, as a front end does when it shows it.
class ArriveAt final : public machine::FrontEnd {
 public:
  explicit ArriveAt(uint64_t refresh) : refresh_(refresh) {}
  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override {
    if (refresh == refresh_) throw machine::ProgramStop{0};
  }

 private:
  uint64_t refresh_;
};

void BM_SeekTo(benchmark::State& state) {
  machine::Settings settings = bench::FlatOutSettings();
  settings.frameTicks = machine::ticksPerRefresh;
  ArriveAt arrive(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    ResetShowState();
    const auto pc = std::make_unique<machine::Machine>(settings, std::vector<machine::FrontEnd*>{&arrive});
    pc->Run(ProgramEntry);
  }
}

// The middle of the stream, the end of the growth, the last refresh of the fade.
BENCHMARK(BM_SeekTo)->ArgName("refresh")->Arg(2000)->Arg(4300)->Arg(4340)->Unit(benchmark::kMillisecond);

}  // namespace
