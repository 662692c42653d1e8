// The picture pipeline's first stage: what the monitor shows at one moment, as palette indices
// and the 256 colours they stand for. Colours (indices to pixels) and scaling are later stages
// (host/picture/scaler.h); every output takes its picture from here.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/dac_colours.h"
#include "machine/text_screen.h"
#include "machine/vga.h"

namespace host {

inline constexpr int graphicsWidth = 320, graphicsHeight = 200;  // mode 13h
inline constexpr int textWidth = 640, textHeight = 400;          // 80 × 25 cells of 8 × 16

// Both sizes fill the same 4:3 monitor: a pixel is 1.2 times as tall as it is wide. A plain value:
// copied, compared, and handed across the window module's boundary as it is.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;  // rows from the top, width × height
  RgbPalette palette{};          // graphics: the DAC; the text screen: its 16 colours, then black
  friend bool operator==(const IndexedPicture&, const IndexedPicture&) = default;
};

// The mode 03h cursor as the BIOS sets it up (cursor start and end registers 0Dh and 0Eh): an
// underline in scan lines 13 and 14 of the 16 (counted from 0), in the cell's foreground colour.
inline constexpr int cursorFirstScanLine = 13, cursorLastScanLine = 14;

// The text cursor blinks as the VGA's does: on for 16 refreshes, off for 16.
inline bool CursorVisibleAt(uint64_t refresh) { return (refresh / 16) % 2 == 0; }

// What the VGA shows, at a refresh (with the cursor's blink phase then) or at a screen write:
// mode 13h's video memory under the DAC, or the text screen. Reuses `picture`'s room.
void TakePicture(const machine::Vga& vga, bool cursorVisible, IndexedPicture& picture);
IndexedPicture TakePicture(const machine::Vga& vga, bool cursorVisible);

// The 80 × 25 text screen alone, 640 × 400, as indices 0-15 into the 16 standard text colours:
// attribute bits 0-3 the foreground, bits 4-7 the background (bit 7 is drawn as a bright
// background, never blinks).
void TakeTextPicture(const machine::TextScreen& text, bool cursorVisible, IndexedPicture& picture);

}  // namespace host
