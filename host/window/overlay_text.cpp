// Overlay lines in the text font, each on a band that halves the picture's brightness beneath it.
#include "host/window/overlay_text.h"

#include <algorithm>

#include "host/picture/text_font.h"

namespace host {

namespace {

constexpr int margin = 4;   // pixels from the picture's edge
constexpr int padding = 1;  // the band's room around the text
constexpr uint32_t textColour = 0xFFFF55;  // the text screen's yellow

}  // namespace

void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, std::span<const std::string> lines,
                     OverlayPlace place) {
  const int columnsThatFit = (size.width - 2 * (margin + padding)) / glyphWidth;
  constexpr int lineHeight = glyphHeight + 2 * padding;
  const int linesThatFit = (size.height - 2 * margin) / lineHeight;
  if (static_cast<int>(lines.size()) > linesThatFit) lines = lines.first(static_cast<std::size_t>(std::max(linesThatFit, 0)));
  int top = place == OverlayPlace::Top ? margin : size.height - margin - static_cast<int>(lines.size()) * lineHeight;
  for (const std::string& line : lines) {
    if (top + glyphHeight + 2 * padding > size.height - margin || columnsThatFit <= 0) break;
    const int columns = std::min(static_cast<int>(line.size()), columnsThatFit);
    const int bandWidth = columns * glyphWidth + 2 * padding;
    for (int y = top; y < top + glyphHeight + 2 * padding; ++y) {
      uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = margin; x < margin + bandWidth; ++x) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
    for (int column = 0; column < columns; ++column) {
      const Glyph& glyph = textFont[static_cast<uint8_t>(line[static_cast<std::size_t>(column)])];
      const int left = margin + padding + column * glyphWidth;
      for (int scanLine = 0; scanLine < glyphHeight; ++scanLine) {
        uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(top + padding + scanLine) * pitch + left;
        for (int bit = 0; bit < glyphWidth; ++bit) {
          if ((glyph[static_cast<std::size_t>(scanLine)] & (0x80 >> bit)) != 0) row[bit] = textColour;
        }
      }
    }
    top += glyphHeight + 2 * padding;
  }
}

}  // namespace host
