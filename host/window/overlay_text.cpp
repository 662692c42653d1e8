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
                     OverlayPlace place, OverlayScale scale) {
  const int across = std::max(scale.across, 1), down = std::max(scale.down, 1);
  const int edgeAcross = margin * across, edgeDown = margin * down;
  const int roomAcross = padding * across, roomDown = padding * down;
  const int glyphPixelsWide = glyphWidth * across;
  const int lineHeight = glyphHeight * down + 2 * roomDown;
  const int columnsThatFit = (size.width - 2 * (edgeAcross + roomAcross)) / glyphPixelsWide;
  const int linesThatFit = (size.height - 2 * edgeDown) / lineHeight;
  if (static_cast<int>(lines.size()) > linesThatFit) lines = lines.first(static_cast<std::size_t>(std::max(linesThatFit, 0)));
  int top = place == OverlayPlace::Top ? edgeDown : size.height - edgeDown - static_cast<int>(lines.size()) * lineHeight;
  for (const std::string& line : lines) {
    if (top + lineHeight > size.height - edgeDown || columnsThatFit <= 0) break;
    const int columns = std::min(static_cast<int>(line.size()), columnsThatFit);
    const int bandWidth = columns * glyphPixelsWide + 2 * roomAcross;
    for (int y = top; y < top + lineHeight; ++y) {
      uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = edgeAcross; x < edgeAcross + bandWidth; ++x) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
    for (int column = 0; column < columns; ++column) {
      const Glyph& glyph = textFont[static_cast<uint8_t>(line[static_cast<std::size_t>(column)])];
      const int left = edgeAcross + roomAcross + column * glyphPixelsWide;
      for (int y = 0; y < glyphHeight * down; ++y) {
        const auto bits = glyph[static_cast<std::size_t>(y / down)];
        uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(top + roomDown + y) * pitch + left;
        for (int x = 0; x < glyphPixelsWide; ++x) {
          if ((bits & (0x80 >> (x / across))) != 0) row[x] = textColour;
        }
      }
    }
    top += lineHeight;
  }
}

}  // namespace host
