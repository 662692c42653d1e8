// The scripted generator: RandomBelow and Randomize for the tests above the seam.
#include "tests/support/scripted_random.h"

#include <deque>

#include "runtime/random.h"

namespace {

// Gives tests control of RandomBelow: scripted values are handed out first, then a linear
// congruential sequence takes over, while bounds and seeds are recorded.
std::deque<uint16_t> script;
std::vector<uint16_t> bounds;
uint32_t fallbackState = 1;
uint32_t lastSeed = 0;
int seedCount = 0;

}  // namespace

namespace scripted {

void ScriptDraws(std::vector<uint16_t> values) { script.assign(values.begin(), values.end()); }
const std::vector<uint16_t>& DrawBounds() { return bounds; }
void ResetDraws() {
  script.clear();
  bounds.clear();
  fallbackState = 1;
  // lastSeed keeps its value; only the count restarts.
  seedCount = 0;
}
uint32_t LastSeed() { return lastSeed; }
int SeedCount() { return seedCount; }

}  // namespace scripted

void Randomize(uint32_t seed) {
  // The seed is only noted and does not steer the fallback sequence.
  lastSeed = seed;
  ++seedCount;
}

uint16_t RandomBelow(uint16_t n) {
  bounds.push_back(n);
  if (!script.empty()) {
    const uint16_t value = script.front();
    script.pop_front();
    // Returned as scripted, even if not below n.
    return value;
  }
  fallbackState = fallbackState * 1103515245u + 12345u;
  return static_cast<uint16_t>((fallbackState >> 16) % n);
}
