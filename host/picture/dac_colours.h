// The DAC's 6-bit components as 8-bit colours: one table that every front end uses.
#pragma once

#include <array>
#include <cstdint>

#include "machine/vga.h"

namespace host {

struct Rgb {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// (v × 255 + 31) / 63: each 6-bit level to the nearest 8-bit value; 0 → 0, 63 → 255.
inline constexpr std::array<uint8_t, 64> sixBitToEightBit = [] {
  std::array<uint8_t, 64> table{};
  for (unsigned v = 0; v < 64; ++v) table[v] = static_cast<uint8_t>((v * 255 + 31) / 63);
  return table;
}();

using RgbPalette = std::array<Rgb, 256>;

// The 256 DAC entries as 8-bit colours.
inline RgbPalette ExpandDac(const machine::DacPalette& dac) {
  RgbPalette palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = Rgb{sixBitToEightBit[dac[i * 3] & 63], sixBitToEightBit[dac[i * 3 + 1] & 63],
                     sixBitToEightBit[dac[i * 3 + 2] & 63]};
  }
  return palette;
}

}  // namespace host
