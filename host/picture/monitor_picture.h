// What the monitor shows at one moment, as RGB: the mode 13h image through the DAC, or the text
// screen drawn with the 8 × 16 font.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/dac_colours.h"
#include "machine/vga.h"

namespace host {

inline constexpr int graphicsWidth = 320, graphicsHeight = 200;  // mode 13h
inline constexpr int textWidth = 640, textHeight = 400;          // 80 × 25 cells of 8 × 16

// Both sizes fill the same 4:3 monitor: a pixel is 1.2 times as tall as it is wide.
struct MonitorPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows from the top, width × height
};

// The mode 03h cursor as the BIOS sets it up (cursor start and end registers 0Dh and 0Eh): an
// underline in scan lines 13 and 14 of the 16 (counted from 0), in the cell's foreground colour.
inline constexpr int cursorFirstScanLine = 13, cursorLastScanLine = 14;

// The text cursor blinks as the VGA's does: on for 16 refreshes, off for 16.
inline bool CursorVisibleAt(uint64_t refresh) { return (refresh / 16) % 2 == 0; }

// Draws what the VGA shows into `picture`, resizing it to the mode's size.
void RenderMonitor(const machine::Vga& vga, bool cursorVisible, MonitorPicture& picture);

// The 80 × 25 text screen alone, 640 × 400, in the 16 standard text colours: attribute bits 0-3
// the foreground, bits 4-7 the background (bit 7 is drawn as a bright background, never blinks).
void RenderTextScreen(const machine::TextScreen& text, bool cursorVisible, MonitorPicture& picture);

}  // namespace host
