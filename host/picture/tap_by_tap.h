// The scalers' weights in the layout the shaders read: a row of weights a tap.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace host {

// Weights held output by output (o × taps + t) turned tap by tap (t × outputSize + o).
template <typename Weight>
void TapByTap(std::span<const Weight> byOutput, int taps, int outputSize, std::vector<float>& byTap) {
  const auto count = static_cast<std::size_t>(outputSize), width = static_cast<std::size_t>(taps);
  byTap.resize(count * width);
  for (std::size_t o = 0; o < count; ++o) {
    for (std::size_t t = 0; t < width; ++t) byTap[t * count + o] = static_cast<float>(byOutput[o * width + t]);
  }
}

}  // namespace host
