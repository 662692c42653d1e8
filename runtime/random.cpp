// PCG32 with 64-bit state and the XSH-RR output, and a multiply-and-reject bounded draw, so that a
// fixed time of day reproduces a whole show on any host.
#include "runtime/random.h"

namespace {

constexpr uint64_t multiplier = 6364136223846793005ULL;
constexpr uint64_t increment = 1442695040888963407ULL;

uint64_t state;  // the generator's whole state; unsigned, so every step wraps modulo 2^64

uint32_t NextOutput() {
  const uint64_t old = state;
  state = old * multiplier + increment;
  const auto xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<uint32_t>(old >> 59);
  return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

}  // namespace

void Randomize(uint32_t seed) {
  state = 0;
  NextOutput();
  state += seed;
  NextOutput();
}

uint16_t RandomBelow(uint16_t n) {
  uint64_t product = static_cast<uint64_t>(NextOutput()) * n;
  auto low = static_cast<uint32_t>(product);
  if (low < n) {
    const uint32_t threshold = static_cast<uint32_t>(-static_cast<uint32_t>(n)) % n;  // 2^32 mod n
    while (low < threshold) {
      product = static_cast<uint64_t>(NextOutput()) * n;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint16_t>(product >> 32);
}
