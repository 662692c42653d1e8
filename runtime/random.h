// The runtime's pseudo-random generator: PCG32 (XSH-RR), seeded once from the time of day.
#pragma once

#include <cstdint>

// Seeds the generator: state = 0, one step, state += seed, one step. Called once, by the show's
// seed stage, with ((hours × 60 + minutes) × 60 + seconds) × 100 + hundredths.
void Randomize(uint32_t seed);

// A uniformly distributed integer 0..n − 1 (n ≥ 1), unbiased by multiply-and-reject. Every call
// takes one bounded draw; the order of the calls is part of the show's behaviour.
uint16_t RandomBelow(uint16_t n);
