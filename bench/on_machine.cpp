// A fresh machine for each benchmark run: the seam needs a running program to answer.
#include "bench/on_machine.h"

#include <memory>

namespace bench {

namespace {

// Machine::Run takes a plain function; these carry the steps into it.
void (*runningSteps)();
benchmark::State* runningState;
void (*runningBody)(benchmark::State&);

void StepsProgram() {
  runningSteps();
  platform::ExitProcess(0);
}

void RunBody() { runningBody(*runningState); }

}  // namespace

machine::Settings FlatOutSettings() {
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  settings.frameTicks = 0;
  return settings;
}

bool RunOnMachine(void (*steps)()) {
  runningSteps = steps;
  const auto pc = std::make_unique<machine::Machine>(FlatOutSettings(), std::vector<machine::FrontEnd*>{});
  return pc->Run(StepsProgram) == 0;
}

void RunOnMachine(benchmark::State& state, void (*body)(benchmark::State&)) {
  runningState = &state;
  runningBody = body;
  if (!RunOnMachine(RunBody)) state.SkipWithError("the benchmark's program did not end with code 0");
}

}  // namespace bench
