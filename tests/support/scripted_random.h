// Scripted draws in place of the generator: tests say what RandomBelow returns and see each bound.
#pragma once

#include <cstdint>
#include <vector>

namespace scripted {

// The values the next RandomBelow calls return, in order. Once they are used up, draws come from a
// fixed simple sequence (each value below its bound), so long runs still work.
void ScriptDraws(std::vector<uint16_t> values);

// Every bound RandomBelow was called with since the last ResetDraws, in call order.
const std::vector<uint16_t>& DrawBounds();

// Forgets the script and the bounds and restarts the fallback sequence.
void ResetDraws();

// The seed of the last Randomize call, and how many calls there were since ResetDraws.
uint32_t LastSeed();
int SeedCount();

}  // namespace scripted
