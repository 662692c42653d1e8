// RoundNearest: the floating-point unit's round-to-nearest, ties to even, kept to 16 bits.
#pragma once

#include <cmath>
#include <cstdint>

// The integer nearest to x, ties to even, whose low 16 bits are stored as a signed entry. Every
// value the show rounds fits 16 bits; the wrap is kept so that nothing is undefined if one did not.
inline int16_t RoundNearest(double x) {
  return static_cast<int16_t>(static_cast<uint16_t>(std::lrint(x)));
}
