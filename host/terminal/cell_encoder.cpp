// Changed cells as cursor moves, colour changes and half-block characters.
#include "host/terminal/cell_encoder.h"

#include <charconv>

namespace host::terminal {

namespace {

constexpr std::string_view upperHalf = "\u2580";  // ▀: foreground above, background below
constexpr std::string_view lowerHalf = "\u2584";  // ▄: the same cell with the colours swapped
constexpr std::string_view beginFrame = "\x1b[?2026h";
constexpr std::string_view endFrame = "\x1b[?2026l";

void AppendNumber(std::string& out, unsigned value) {
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// "38;2;R;G;B" or "38;5;N" for the foreground (base 38), the same with 48 for the background.
void AppendColour(std::string& out, unsigned base, ColourCode colour, ColourDepth depth) {
  AppendNumber(out, base);
  if (depth == ColourDepth::Palette256) {
    out += ";5;";
    AppendNumber(out, colour);
    return;
  }
  out += ";2;";
  AppendNumber(out, colour >> 16);
  out += ';';
  AppendNumber(out, (colour >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, colour & 0xFF);
}

}  // namespace

void CellEncoder::Reset(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
}

void CellEncoder::Encode(std::span<const Rgb> canvas, std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  if (canvas.size() != width * 2 * static_cast<std::size_t>(rows_)) return;
  bool started = false;
  int cursorRow = -1, cursorColumn = -1;  // unknown until the first move
  ColourCode foreground = unknownColour, background = unknownColour;

  for (int row = 0; row < rows_; ++row) {
    const Rgb* upperRow = canvas.data() + 2 * static_cast<std::size_t>(row) * width;
    const Rgb* lowerRow = upperRow + width;
    for (int column = 0; column < columns_; ++column) {
      const Cell wanted{CodeOf(upperRow[column], depth_), CodeOf(lowerRow[column], depth_)};
      Cell& shown = shown_[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
      if (wanted == shown) continue;
      if (!started) {
        out += beginFrame;
        started = true;
      }

      if (row == cursorRow && column > cursorColumn) {
        out += "\x1b[";
        if (column - cursorColumn > 1) AppendNumber(out, static_cast<unsigned>(column - cursorColumn));
        out += 'C';
      } else if (row != cursorRow || column != cursorColumn) {
        out += "\x1b[";
        AppendNumber(out, static_cast<unsigned>(row + 1));
        out += ';';
        AppendNumber(out, static_cast<unsigned>(column + 1));
        out += 'H';
      }

      // A cell of one colour is a blank on that background; two colours take a half block, the
      // upper or the lower one, whichever needs fewer colour changes.
      ColourCode wantedForeground = foreground, wantedBackground = wanted.upper;
      std::string_view glyph = " ";
      if (wanted.upper != wanted.lower) {
        const int upperCost = (foreground != wanted.upper) + (background != wanted.lower);
        const int lowerCost = (foreground != wanted.lower) + (background != wanted.upper);
        const bool upper = upperCost <= lowerCost;
        wantedForeground = upper ? wanted.upper : wanted.lower;
        wantedBackground = upper ? wanted.lower : wanted.upper;
        glyph = upper ? upperHalf : lowerHalf;
      }
      if (wantedForeground != foreground || wantedBackground != background) {
        out += "\x1b[";
        if (wantedForeground != foreground) AppendColour(out, 38, wantedForeground, depth_);
        if (wantedForeground != foreground && wantedBackground != background) out += ';';
        if (wantedBackground != background) AppendColour(out, 48, wantedBackground, depth_);
        out += 'm';
        foreground = wantedForeground;
        background = wantedBackground;
      }
      out += glyph;
      shown = wanted;
      cursorRow = row;
      // Without automatic margins the cursor stays in the last column after writing it.
      cursorColumn = column + 1 < columns_ ? column + 1 : -1;
      if (cursorColumn < 0) cursorRow = -1;
    }
  }
  if (started) out += endFrame;
}

}  // namespace host::terminal
