// The palette strip and the white flash.
#include "display/screen_effects.h"

#include <cstdint>

#include "display/frame.h"
#include "platform/display.h"
#include "platform/runtime.h"

// The strip goes straight to video memory, while the flash fills the Frame first and copies it
// between the two screen-write calls.
void DrawPaletteStrip() {
  uint8_t* const screen = platform::VideoMemory();
  for (uint16_t row = 0; row <= 10; ++row) {
    for (uint16_t column = 0; column <= 255; ++column) {
      // The last pixel lands at 10 × 320 + 255 = 3,455; columns 256 to 319 stay untouched.
      screen[row * screenWidth + column] = static_cast<uint8_t>(column);
    }
  }
}

void FlashWhite() {
  platform::FillMemory(frame, frameBlockSize, 255);
  platform::ScreenWriteStarts();
  CopyFrame(frame, platform::VideoMemory());
  platform::ScreenWritten();
}
