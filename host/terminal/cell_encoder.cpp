// Changed cells as cursor moves, colour changes and half-block characters, grouped by colour.
#include "host/terminal/cell_encoder.h"

#include <algorithm>
#include <tuple>

#include "host/terminal/escape_text.h"

namespace host::terminal {

namespace {

constexpr std::string_view upperHalf = "\u2580";  // ▀: foreground above, background below
constexpr std::string_view lowerHalf = "\u2584";  // ▄: foreground below, background above

// "38;2;R;G;B" or "38;5;N" for the foreground (base 38), the same with 48 for the background; of
// the 16 text colours, 30 to 37 and 90 to 97 (40 to 47 and 100 to 107), which every terminal takes.
void AppendColour(std::string& out, unsigned base, ColourCode colour, ColourDepth depth) {
  if (depth == ColourDepth::Palette16) {
    AppendNumber(out, base - 8 + (colour < 8 ? colour : 60 + colour - 8));
    return;
  }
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

void CellEncoder::Forget(int row, int column, int count) {
  if (row < 0 || row >= rows_) return;
  const int first = std::clamp(column, 0, columns_), last = std::clamp(column + count, 0, columns_);
  const auto rowStart = shown_.begin() + static_cast<std::ptrdiff_t>(row) * columns_;
  std::fill(rowStart + first, rowStart + last, Cell{});
}

ColourCode CellEncoder::Code(Rgb colour) {
  if (colour != lastColour_) {
    lastColour_ = colour;
    lastCode_ = CodeOf(colour, depth_);
  }
  return lastCode_;
}

void CellEncoder::Encode(std::span<const Rgb> canvas, std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  if (canvas.size() != width * 2 * static_cast<std::size_t>(rows_)) return;
  CollectStrokes(canvas);
  if (strokes_.empty()) return;
  out += beginFrame;
  WriteStrokes(out);
  out += endFrame;
}

// strokes_: the cells that change to show `canvas`, in the order they are written; shown_ as
// they will be.
void CellEncoder::CollectStrokes(std::span<const Rgb> canvas) {
  const auto width = static_cast<std::size_t>(columns_);
  const ColourCode black = CodeOf(Rgb{0, 0, 0}, depth_);
  // A two-coloured cell is drawn on its black half where it has one, so that the many cells of a
  // point on black share one background.
  strokes_.clear();
  for (int row = 0; row < rows_; ++row) {
    const Rgb* upperRow = canvas.data() + 2 * static_cast<std::size_t>(row) * width;
    const Rgb* lowerRow = upperRow + width;
    for (int column = 0; column < columns_; ++column) {
      const Cell wanted{Code(upperRow[column]), Code(lowerRow[column])};
      Cell& shown = shown_[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
      if (wanted == shown) continue;
      shown = wanted;
      if (wanted.upper == wanted.lower) {
        strokes_.push_back({wanted.upper, 0, true, false, row, column});
      } else if (wanted.upper == black) {
        strokes_.push_back({wanted.upper, wanted.lower, false, false, row, column});
      } else {
        strokes_.push_back({wanted.lower, wanted.upper, false, true, row, column});
      }
    }
  }
  // By background, then blanks (which need no foreground), then by foreground; in screen order
  // within one colour pair, so that neighbours need no cursor move.
  std::sort(strokes_.begin(), strokes_.end(), [](const Stroke& a, const Stroke& b) {
    return std::tuple(a.background, !a.blank, a.blank ? 0 : a.foreground, a.row, a.column) <
           std::tuple(b.background, !b.blank, b.blank ? 0 : b.foreground, b.row, b.column);
  });
}

// Each stroke as a cursor move where it is needed, a colour change where it is needed, and its
// character.
void CellEncoder::WriteStrokes(std::string& out) const {
  int cursorRow = -1, cursorColumn = -1;  // unknown until the first move
  ColourCode foreground = unknownColour, background = unknownColour;
  for (const Stroke& stroke : strokes_) {
    if (stroke.row == cursorRow && stroke.column > cursorColumn) {
      out += "\x1b[";
      if (stroke.column - cursorColumn > 1) AppendNumber(out, static_cast<unsigned>(stroke.column - cursorColumn));
      out += 'C';
    } else if (stroke.row != cursorRow || stroke.column != cursorColumn) {
      out += "\x1b[";
      AppendNumber(out, static_cast<unsigned>(stroke.row + 1));
      out += ';';
      AppendNumber(out, static_cast<unsigned>(stroke.column + 1));
      out += 'H';
    }

    const bool newForeground = !stroke.blank && stroke.foreground != foreground;
    const bool newBackground = stroke.background != background;
    if (newForeground || newBackground) {
      out += "\x1b[";
      if (newForeground) AppendColour(out, 38, stroke.foreground, depth_);
      if (newForeground && newBackground) out += ';';
      if (newBackground) AppendColour(out, 48, stroke.background, depth_);
      out += 'm';
      if (newForeground) foreground = stroke.foreground;
      background = stroke.background;
    }
    out += stroke.blank ? " " : stroke.upperHalf ? upperHalf : lowerHalf;

    // Without automatic margins the cursor stays in the last column after writing it.
    cursorRow = stroke.column + 1 < columns_ ? stroke.row : -1;
    cursorColumn = stroke.column + 1;
  }
}

}  // namespace host::terminal
