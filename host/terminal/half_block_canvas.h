// The monitor picture fitted into a terminal's cells, two pixels a cell (upper and lower half).
#pragma once

#include <vector>

#include <cstdint>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/terminal/brightest_point_reduction.h"

namespace host::terminal {

// Where the picture sits in a terminal of `columns` × `rows` cells, in half-cell pixels: the
// canvas is columns wide and 2 × rows high, and the picture is a 4:3 rectangle centred in it.
struct PictureFit {
  int columns = 0, rows = 0;  // the terminal, in cells
  int left = 0, top = 0;      // the picture's top-left corner on the canvas
  int width = 0, height = 0;  // the picture on the canvas, at least 1 × 1
  int CanvasWidth() const { return columns; }
  int CanvasHeight() const { return 2 * rows; }
};

// A terminal cell's shape: its height over its width (2 when the cell is twice as tall as wide,
// which makes the two half-cell pixels square).
struct CellShape {
  int width = 1, height = 2;
};

// The largest 4:3 picture that fits, with the cell shape taken into account.
PictureFit FitPicture(int columns, int rows, CellShape cell = {});

// The terminal's stage of the picture pipeline, on the indexed picture: scales `picture` onto `canvas` (CanvasWidth × CanvasHeight, rows from the top), black around it.
// Each canvas pixel shows the brightest pixel of the block of the picture it covers (ReduceToBrightest).
void DrawOnCanvas(const IndexedPicture& picture, const PictureFit& fit, std::vector<Rgb>& canvas);

}  // namespace host::terminal
