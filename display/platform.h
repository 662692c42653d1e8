// The one seam between the show and the PC it runs on: the display hardware and the runtime
// services. The show's folders include nothing else of the platform; the machine implements
// every declaration here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// ---- The display hardware -------------------------------------------------------------------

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

// ---- Runtime services -----------------------------------------------------------------------

// A block from the heap, or nullptr when the heap cannot supply it; its contents are whatever the
// memory held before. Called once, through the runtime's GetMem, by AcquireFrame.
uint8_t* HeapAllocate(std::size_t bytes);

// Returns a block taken by HeapAllocate. Called once, by ReleaseFrame.
void HeapRelease(uint8_t* block, std::size_t bytes);

// The runtime's memory fill. Called by AcquireFrame and FlashWhite.
void FillMemory(uint8_t* destination, std::size_t bytes, uint8_t value);

// The calibrated millisecond busy wait: makes no DOS call and does not look at the keyboard.
void DelayMs(uint16_t milliseconds);

// DOS interrupt 21h, function 2Ch.
struct TimeOfDay {
  uint8_t hours;       // 0..23
  uint8_t minutes;     // 0..59
  uint8_t seconds;     // 0..59
  uint8_t hundredths;  // 0..99
};
TimeOfDay GetTimeOfDay();

// The text console: writes at the cursor straight into the text screen in the console's
// attribute, CR and LF moving the cursor, scrolling at the bottom.
void ConsoleWrite(std::string_view text);

// DOS handle 1, the process's standard output: only the run-time error message goes there.
void WriteStandardOutput(std::string_view text);

// Keyboard BIOS interrupt 16h: function 01h (is a key waiting?) and function 00h (take it).
bool KeyAvailable();
uint16_t ReadKey();

// Interrupt vector 1Bh, the keyboard's Ctrl-Break interrupt. The machine runs the installed
// handler in the program's own flow, between two platform calls, as a real interrupt runs
// between two instructions; a null vector ignores the press.
using InterruptHandler = void (*)();
InterruptHandler GetBreakVector();
void SetBreakVector(InterruptHandler handler);

// DOS interrupt 21h, function 4Ch: ends the program with the exit code. Does not return.
[[noreturn]] void ExitProcess(uint8_t exitCode);

}  // namespace platform
