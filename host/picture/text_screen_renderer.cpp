// The text screen drawn with the 8 × 16 font as indices into the 16 text-mode colours.
#include <array>

#include "host/picture/indexed_picture.h"
#include "host/picture/text_font.h"

namespace host {

namespace {

// The DAC levels the BIOS loads for the 16 text colours in mode 03h; brown (6) has its green
// halved, as every VGA's does. The other 240 entries stay black.
constexpr machine::DacPalette textDac = [] {
  constexpr std::array<std::array<uint8_t, 3>, 16> levels = {{
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  }};
  machine::DacPalette dac{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (std::size_t component = 0; component < 3; ++component) dac[i * 3 + component] = levels[i][component];
  }
  return dac;
}();

}  // namespace

void TakeTextPicture(const machine::TextScreen& text, bool cursorVisible, IndexedPicture& picture) {
  picture.width = textWidth;
  picture.height = textHeight;
  picture.indices.resize(static_cast<std::size_t>(textWidth * textHeight));
  picture.palette = ExpandDac(textDac);

  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    for (int column = 0; column < machine::TextScreen::columns; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      const auto foreground = static_cast<uint8_t>(cell.attribute & 0x0F);
      const auto background = static_cast<uint8_t>(cell.attribute >> 4);
      const Glyph& glyph = textFont[cell.character];
      const bool cursorHere = cursorVisible && row == text.CursorRow() && column == text.CursorColumn();
      for (int line = 0; line < glyphHeight; ++line) {
        const bool underline = cursorHere && line >= cursorFirstScanLine && line <= cursorLastScanLine;
        const unsigned bits = underline ? 0xFFu : glyph[static_cast<std::size_t>(line)];
        uint8_t* out = &picture.indices[static_cast<std::size_t>((row * glyphHeight + line) * textWidth + column * glyphWidth)];
        for (int x = 0; x < glyphWidth; ++x) out[x] = (bits & (0x80u >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace host
