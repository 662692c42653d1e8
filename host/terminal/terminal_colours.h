// The colours a terminal is told to draw: 24-bit, or the xterm 256-colour cube and grey ramp.
#pragma once

#include <cstdint>

#include "host/picture/dac_colours.h"

namespace host::terminal {

enum class ColourDepth {
  Direct,       // 24-bit colour: each pixel exactly
  Palette256,   // the 6 × 6 × 6 cube (indices 16 to 231) and the 24 greys (232 to 255)
};

// The colour of a 256-colour index from 16 to 255 as xterm defines it (0 to 15 are the
// terminal's own theme colours, never used here).
Rgb Xterm256Colour(uint8_t index);

// The nearest cube or grey entry. A colour that is not black never becomes black (index 16): the
// dimmest points of the show would otherwise vanish.
uint8_t NearestXterm256(Rgb colour);

// What a terminal cell's half is drawn with: 0xRRGGBB for 24-bit colour, the index for 256.
using ColourCode = uint32_t;
inline constexpr ColourCode unknownColour = 0xFFFF'FFFF;  // matches nothing on the screen

inline ColourCode CodeOf(Rgb colour, ColourDepth depth) {
  if (depth == ColourDepth::Palette256) return NearestXterm256(colour);
  return (ColourCode{colour.red} << 16) | (ColourCode{colour.green} << 8) | colour.blue;
}

}  // namespace host::terminal
