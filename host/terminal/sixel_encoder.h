// A picture as one sixel image: the VGA's indices as colour registers, the DAC's colours as percent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/pixel_image.h"

namespace host::terminal {

// Writes images as sixel device control strings. With 256 registers or more each index is its own
// register number, defined with its colour as round(v × 100 / 63) percent of the DAC's 6-bit level
// v; with fewer, the indices in use are numbered afresh, indices of one colour share a register,
// and past the registers' count the least used colours go to the nearest register. Every image
// defines every register it uses (terminals such as xterm give each image private registers).
class SixelEncoder {
 public:
  explicit SixelEncoder(int registers) : registers_(registers < 2 ? 2 : registers) {}

  // Appends one whole image, drawn at the cursor: every pixel painted, the most common colour of
  // each band of six rows first across the band, the others over it where they are.
  void Encode(const PixelImage& image, std::string& out);

 private:
  struct Entry {
    uint16_t column;  // stored column
    uint8_t bits;     // the rows of the band this register paints there
  };
  void ChooseRegisters(const PixelImage& image);

  int registers_;
  std::array<uint8_t, 256> registerOf_{};   // for each index
  std::vector<std::pair<int, Rgb>> defined_;  // register and colour, each register once
  std::array<std::vector<Entry>, 256> entries_;  // this band's, by register
  std::array<int, 256> coverage_{};         // this band's shown columns of each register
  std::vector<int> touched_;                // the registers of this band, in first-seen order
  std::vector<int> columnStart_;            // for each stored column, its first shown column
};

// A colour component (0-255, from the DAC's 6 bits where it is one of their levels) as sixel's percent.
int SixelPercent(uint8_t component);

}  // namespace host::terminal
