// The 8 × 16 text-mode font: one glyph for each of the 256 code page 437 codes.
#pragma once

#include <array>
#include <cstdint>

namespace host {

inline constexpr int glyphWidth = 8, glyphHeight = 16;  // pixels, scan lines

using Glyph = std::array<uint8_t, glyphHeight>;  // one byte a scan line, bit 7 the leftmost pixel

// Converted at build time from a console font (see tools/cp437_font.cpp and
// docs/font-and-licence.md).
extern const std::array<Glyph, 256> textFont;

}  // namespace host
