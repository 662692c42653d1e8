// Runs a benchmark's body as the program of a fresh headless machine, so the show's functions
// reach the platform seam as they do in a show.
#pragma once

#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace bench {

// A machine at unlimited speed with a fixed time of day, no front ends and no terminal.
machine::Settings FlatOutSettings();

// Runs steps() on a new machine and ends the program when it returns; false if the program
// ended with another code than 0.
bool RunOnMachine(void (*steps)());

// Runs body(state) on a new machine; a failed run marks the benchmark as failed.
void RunOnMachine(benchmark::State& state, void (*body)(benchmark::State&));

}  // namespace bench
