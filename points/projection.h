// The one way a point becomes a pixel: perspective projection, clipping, depth shade and plot.
#pragma once

#include <cstdint>

#include "display/frame.h"

struct ScreenPosition {
  uint16_t sx;   // column; visible only when below 320 as an unsigned value
  uint16_t sy;   // row; visible only when below 200 as an unsigned value
  bool visible;  // the position lies on the screen
};

// Focal scale 256 about the centre (160, 100), in 16-bit arithmetic: only the low 8 bits of x and
// y enter the scaled values.
inline ScreenPosition ProjectPoint(int16_t x, int16_t y, int16_t z) {
  const auto d = static_cast<int16_t>(static_cast<uint16_t>(z) + 256);
  // × 256 as a 16-bit left shift: the low byte becomes the high byte.
  const auto scaledX = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(x) << 8));
  const auto scaledY = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(y) << 8));
  // The division is done in int, so −32,768 / −1 gives 32,768, which the 16-bit store wraps to
  // −32,768 (off the screen): that one quotient has no 16-bit value, and this is the result we give.
  const int columnOffset = d != 0 ? scaledX / d : scaledX;
  const int rowOffset = d != 0 ? scaledY / d : scaledY;
  const auto sx = static_cast<uint16_t>(columnOffset + 160);
  const auto sy = static_cast<uint16_t>(rowOffset + 100);
  return ScreenPosition{sx, sy, sx < screenWidth && sy < screenHeight};
}

// (255 − ⌊(z + 400) / 2⌋) modulo 256: nearer is brighter, and the shade wraps every 512 units.
inline uint8_t DepthColour(int16_t z) {
  const auto shifted = static_cast<int16_t>(static_cast<uint16_t>(z) + 400);
  return static_cast<uint8_t>(255 - (shifted >> 1));  // >> floors: arithmetic shift
}

// Writes one visible point into the Frame; a later point on the same pixel replaces an earlier one.
inline void PlotPoint(ScreenPosition position, uint8_t colour) {
  frame[position.sy * screenWidth + position.sx] = colour;
}

// Projects every point of shownPoints and plots the visible ones in the colour of their own depth;
// changes no point set. Called once per morph frame, before PresentFrame.
void DrawShownPoints();
