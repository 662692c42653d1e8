// The seam between the show and the PC, part one: the display hardware. The show's folders reach
// the PC through this header and platform/runtime.h only; the machine implements every declaration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr uint8_t graphicsMode = 0x13;  // 320 × 200, 256 colours, linear at A000h
inline constexpr uint8_t textMode = 0x03;      // 80 × 25 colour text

inline constexpr uint16_t dacWriteIndexPort = 0x3C8;
inline constexpr uint16_t dacDataPort = 0x3C9;
inline constexpr uint16_t inputStatus1Port = 0x3DA;
inline constexpr uint8_t verticalRetraceBit = 0x08;  // Input Status 1: 1 during vertical sync

inline constexpr std::size_t videoMemorySize = 64000;  // mode 13h pixel memory at A000h

// Video BIOS interrupt 10h, function 00h, with bit 7 of the mode byte clear: the display memory
// is cleared. Called by SetVideoMode, and by the console's start-up.
void BiosSetMode(uint8_t mode);

// Video BIOS interrupt 10h, function 0Fh: the current video mode. Called by the console's start-up.
uint8_t BiosGetMode();

// One 8-bit port write (out dx, al): the DAC write index and data ports. Called by SetPaletteEntry.
void PortWrite(uint16_t port, uint8_t value);

// One 8-bit port read (in al, dx): Input Status 1. Each read takes the bus time of one I/O cycle,
// so a polling loop always moves time on. Called by WaitRetrace.
uint8_t PortRead(uint16_t port);

// The mode 13h pixel memory, 64,000 bytes, pixel (x, y) at y × 320 + x. Written by PresentFrame,
// CopyFrame and DrawPaletteStrip; never read.
uint8_t* VideoMemory();

// Called by the display just before each whole-screen write of video memory (every PresentFrame
// and the flash's copy): the processor time of the work that made the frame passes here, while the
// screen still shows what it showed before (the palette strip, the previous frame).
void ScreenWriteStarts();

// Called right after that write: capture front ends see the new picture.
void ScreenWritten();

}  // namespace platform
