// The bytes that bring a terminal's cells from what they show to the next canvas.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/terminal/terminal_colours.h"

namespace host::terminal {

// Turns canvases (two pixels a cell, stacked) into half-block cells. It remembers what every cell
// shows, so each frame writes only the cells that changed, and it writes them grouped by colour:
// a colour change costs about 20 bytes, a cursor move about 6, and a frame of the stream has
// hundreds of changed cells in a few dozen shades. A frame is wrapped in synchronised output
// (mode 2026), so terminals that know it show it whole; others ignore the mode.
class CellEncoder {
 public:
  explicit CellEncoder(ColourDepth depth) : depth_(depth), lastCode_(CodeOf(lastColour_, depth)) {}

  // A new terminal size, or a screen whose content is unknown: the next frame writes every cell.
  void Reset(int columns, int rows);
  // Cells drawn over by something else (the host's text lines): the next frame writes them again.
  void Forget(int row, int column, int count);

  // Appends to `out` what turns the screen into `canvas` (columns × 2 × rows pixels, rows from
  // the top); appends nothing when no cell changed. Makes no assumption about the cursor or the
  // colours the terminal was left with, and leaves them wherever the frame ends.
  void Encode(std::span<const Rgb> canvas, std::string& out);

 private:
  struct Cell {
    ColourCode upper = unknownColour, lower = unknownColour;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // One changed cell as it is drawn: a blank on its background, or a half block.
  struct Stroke {
    ColourCode background, foreground;  // foreground unused by a blank
    bool blank, upperHalf;              // upperHalf: ▀ (foreground above), else ▄
    int row, column;
  };

  ColourCode Code(Rgb colour);
  void CollectStrokes(std::span<const Rgb> canvas);
  void WriteStrokes(std::string& out) const;

  ColourDepth depth_;
  Rgb lastColour_{0, 0, 0};  // the latest colour looked up, and its code: most pixels repeat their neighbour's
  ColourCode lastCode_;
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> shown_;  // what each cell of the terminal shows, rows from the top
  std::vector<Stroke> strokes_;  // this frame's changed cells, in the order they are written
};

}  // namespace host::terminal
