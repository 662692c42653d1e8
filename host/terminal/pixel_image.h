// The picture at a terminal's pixel size for the pixel protocols (sixel, kitty), still as indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"

namespace host::terminal {

// An indexed image as shown, held as stored rows and column repeats: nearest scaling only repeats
// whole pixels, so an encoder can work at the stored size and write a repeated pixel as a run.
struct PixelImage {
  int width = 0, height = 0;      // as shown, in terminal pixels
  int storedWidth = 0;            // the stored rows' width
  std::vector<uint8_t> indices;   // stored rows, storedWidth wide
  std::vector<int> columnRepeat;  // for each stored column, the shown columns it fills (they add up to width)
  std::vector<int> rowSource;     // for each shown row, its stored row
  RgbPalette palette{};

  uint8_t At(int x, int y) const;  // the index shown at (x, y); slow, for tests
};

// `picture` at `size`. Nearest, at or above the picture's own size, repeats its pixels as the
// scaler's centre sampling does; below it on either axis the brightest-point reduction keeps every
// lit point; another scale draws through the scaler and comes back to at most 256 colours.
void DrawPixelImage(const IndexedPicture& picture, Scale scale, Size size, PixelImage& out);

// The shown image, width × height indices, rows from the top.
void ExpandRows(const PixelImage& image, std::vector<uint8_t>& out);

// A terminal in pixels.
struct PixelArea {
  int columns = 0, rows = 0;        // in cells
  Size cell;                        // one cell, in pixels
  std::optional<Size> largestImage;  // the largest image the terminal takes, when it says
};

// Where the picture goes: its size and its top-left corner as a cell and the pixels into it.
struct PixelPlacement {
  Size size;
  int column = 0, row = 0;    // from 0
  int xOffset = 0, yOffset = 0;  // pixels into that cell; 0 when cellAligned
  // The whole cells the picture touches, in pixels from its corner (within the terminal's largest
  // image): a sixel image padded to it leaves no part of a cell to the terminal's own background.
  Size covered;
  friend bool operator==(const PixelPlacement&, const PixelPlacement&) = default;
};

// The largest 4:3 picture that fits the area less `reservedRows` at the bottom (an image that
// reaches the last row scrolls the screen on sixel terminals), and the terminal's largest image,
// centred; with `cellAligned` its corner moves up and left onto a cell. An empty size when
// nothing fits.
PixelPlacement PlacePicture(const PixelArea& area, int reservedRows, bool cellAligned);

}  // namespace host::terminal
