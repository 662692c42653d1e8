// The bytes that bring a terminal's cells from what they show to the next canvas.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/terminal/terminal_colours.h"

namespace host::terminal {

// Turns canvases (two pixels a cell, stacked) into half-block cells. It remembers what every cell
// shows, so each frame writes only the cells that changed. A frame is wrapped in synchronised
// output (mode 2026), so terminals that know it show it whole; others ignore the mode.
class CellEncoder {
 public:
  explicit CellEncoder(ColourDepth depth) : depth_(depth) {}

  // A new terminal size, or a screen whose content is unknown: the next frame writes every cell.
  void Reset(int columns, int rows);

  // Appends to `out` what turns the screen into `canvas` (columns × 2 × rows pixels, rows from
  // the top); appends nothing when no cell changed. Makes no assumption about the cursor or the
  // colours the terminal was left with, and leaves them wherever the frame ends.
  void Encode(std::span<const Rgb> canvas, std::string& out);

 private:
  struct Cell {
    ColourCode upper = unknownColour, lower = unknownColour;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  ColourDepth depth_;
  int columns_ = 0, rows_ = 0;
  std::vector<Cell> shown_;  // what each cell of the terminal shows, rows from the top
};

}  // namespace host::terminal
