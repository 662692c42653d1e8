// The text screen drawn with the 8 × 16 font in the 16 text-mode colours, with the cursor.
#include <array>

#include "host/picture/monitor_picture.h"
#include "host/picture/text_font.h"

namespace host {

namespace {

// The DAC levels the BIOS loads for the 16 text colours in mode 03h; brown (6) has its green
// halved, as every VGA's does.
constexpr std::array<std::array<uint8_t, 3>, 16> textColourLevels = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

constexpr std::array<Rgb, 16> textColours = [] {
  std::array<Rgb, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = Rgb{sixBitToEightBit[textColourLevels[i][0]], sixBitToEightBit[textColourLevels[i][1]],
                     sixBitToEightBit[textColourLevels[i][2]]};
  }
  return colours;
}();

}  // namespace

void RenderTextScreen(const machine::TextScreen& text, bool cursorVisible, MonitorPicture& picture) {
  picture.width = textWidth;
  picture.height = textHeight;
  picture.pixels.resize(static_cast<std::size_t>(textWidth * textHeight));

  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    for (int column = 0; column < machine::TextScreen::columns; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      const Rgb foreground = textColours[cell.attribute & 0x0F];
      const Rgb background = textColours[cell.attribute >> 4];
      const Glyph& glyph = textFont[cell.character];
      const bool cursorHere = cursorVisible && row == text.CursorRow() && column == text.CursorColumn();
      for (int line = 0; line < glyphHeight; ++line) {
        const bool underline = cursorHere && line >= cursorFirstScanLine && line <= cursorLastScanLine;
        const unsigned bits = underline ? 0xFFu : glyph[line];
        Rgb* out = &picture.pixels[static_cast<std::size_t>((row * glyphHeight + line) * textWidth + column * glyphWidth)];
        for (int x = 0; x < glyphWidth; ++x) out[x] = (bits & (0x80u >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace host
