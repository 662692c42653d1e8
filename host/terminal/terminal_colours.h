// The colours a terminal is told to draw: 24-bit, the xterm 256-colour cube and grey ramp, or the
// 16 standard text colours of the Linux console.
#pragma once

#include <cstdint>

#include "host/picture/dac_colours.h"

namespace host::terminal {

enum class ColourDepth {
  Direct,       // 24-bit colour: each pixel exactly
  Palette256,   // the 6 × 6 × 6 cube (indices 16 to 231) and the 24 greys (232 to 255)
  Palette16,    // the 16 text colours, as SGR 30 to 37 and 90 to 97
};

// The colour of a 256-colour index from 16 to 255 as xterm defines it (0 to 15 are the
// terminal's own theme colours, never used here).
Rgb Xterm256Colour(uint8_t index);

// The nearest cube or grey entry. A colour that is not black never becomes black (index 16): the
// dimmest points of the show would otherwise vanish.
uint8_t NearestXterm256(Rgb colour);

// The colour of text colour 0 to 15 (ANSI order: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright eight) as the Linux console draws it, with the VGA's text levels.
Rgb Text16Colour(uint8_t index);

// The nearest of the 16; a colour that is not black never becomes black (0), as above.
uint8_t NearestText16(Rgb colour);

// What a terminal cell's half is drawn with: 0xRRGGBB for 24-bit colour, the index otherwise.
using ColourCode = uint32_t;
inline constexpr ColourCode unknownColour = 0xFFFF'FFFF;  // matches nothing on the screen

inline ColourCode CodeOf(Rgb colour, ColourDepth depth) {
  if (depth == ColourDepth::Palette256) return NearestXterm256(colour);
  if (depth == ColourDepth::Palette16) return NearestText16(colour);
  return (ColourCode{colour.red} << 16) | (ColourCode{colour.green} << 8) | colour.blue;
}

}  // namespace host::terminal
