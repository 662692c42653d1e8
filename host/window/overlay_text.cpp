// Overlay lines in the text font, each on a band that halves the picture's brightness beneath it.
#include "host/window/overlay_text.h"

#include <algorithm>

#include "host/picture/text_font.h"
#include "host/player/wrapped_lines.h"

namespace host {

namespace {

constexpr int margin = 4;   // pixels from the picture's edge, at the font's own size
constexpr int padding = 1;  // the band's room around the text
constexpr uint32_t textColour = 0xFFFF55;  // the text screen's yellow

int GlyphRows(bool halfHeight) { return halfHeight ? glyphHeight / 2 : glyphHeight; }
int LineHeight(int scale, bool halfHeight) { return GlyphRows(halfHeight) * scale + 2 * padding * scale; }
int ColumnsThatFit(Size size, int scale) { return (size.width - 2 * (margin + padding) * scale) / (glyphWidth * scale); }
int RowsThatFit(Size size, int scale, bool halfHeight) {
  return (size.height - 2 * margin * scale) / LineHeight(scale, halfHeight);
}

}  // namespace

OverlayLayout LayOutOverlay(Size size, std::span<const std::string> lines, int scale) {
  OverlayLayout layout;
  for (scale = std::max(scale, 1);; --scale) {
    layout.scale = scale;
    layout.columns = std::max(ColumnsThatFit(size, scale), 0);
    layout.lines = WrappedLines(lines, static_cast<std::size_t>(layout.columns));
    if (scale == 1 || static_cast<int>(layout.lines.size()) <= RowsThatFit(size, scale, false)) break;
  }
  // The picture at its own size, 200 rows: half-height letters hold twice the lines.
  layout.halfHeight = static_cast<int>(layout.lines.size()) > RowsThatFit(size, layout.scale, false);
  const auto rows = static_cast<std::size_t>(std::max(RowsThatFit(size, layout.scale, layout.halfHeight), 0));
  if (layout.lines.size() > rows) layout.lines.resize(rows);
  return layout;
}

bool DrawsWhole(const OverlayLayout& layout, OverlayStretch stretch) {
  return stretch.across >= 1 && stretch.down >= 1 && layout.scale % stretch.across == 0 &&
         layout.scale % stretch.down == 0;
}

void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, const OverlayLayout& layout,
                     OverlayStretch stretch) {
  if (!DrawsWhole(layout, stretch)) return;
  // A font pixel is `scale` pixels of the picture shown, so scale / stretch of the one drawn here.
  const int across = layout.scale / stretch.across, down = layout.scale / stretch.down;
  const int edgeAcross = margin * across, edgeDown = margin * down;
  const int roomAcross = padding * across, roomDown = padding * down;
  const int glyphPixelsWide = glyphWidth * across;
  const int glyphRows = GlyphRows(layout.halfHeight);
  const int lineHeight = glyphRows * down + 2 * roomDown;
  // From the bottom up, the last line lowest: clear of the text the show writes from the top of
  // its text screen, and of the palette's strip along the top of the graphics.
  int top = size.height - edgeDown - static_cast<int>(layout.lines.size()) * lineHeight;
  for (const std::string& line : layout.lines) {
    if (top < 0) {
      top += lineHeight;
      continue;
    }
    const int columns = std::min(static_cast<int>(line.size()), layout.columns);
    const int bandWidth = std::min(columns * glyphPixelsWide + 2 * roomAcross, size.width - edgeAcross);
    for (int y = top; y < top + lineHeight; ++y) {
      uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = edgeAcross; x < edgeAcross + bandWidth; ++x) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
    for (int column = 0; column < columns; ++column) {
      const Glyph& glyph = textFont[static_cast<uint8_t>(line[static_cast<std::size_t>(column)])];
      const int left = edgeAcross + roomAcross + column * glyphPixelsWide;
      for (int y = 0; y < glyphRows * down; ++y) {
        const auto fontRow = static_cast<std::size_t>(y / down);
        // At half height each scan line is two of the font's, either one's pixels lit.
        const auto bits = layout.halfHeight ? glyph[2 * fontRow] | glyph[2 * fontRow + 1] : glyph[fontRow];
        uint32_t* row = words.data() + static_cast<std::ptrdiff_t>(top + roomDown + y) * pitch + left;
        for (int x = 0; x < glyphPixelsWide; ++x) {
          if ((bits & (0x80 >> (x / across))) != 0) row[x] = textColour;
        }
      }
    }
    top += lineHeight;
  }
}

void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, std::span<const std::string> lines, int scale) {
  DrawOverlayText(words, size, pitch, LayOutOverlay(size, lines, scale));
}

}  // namespace host
