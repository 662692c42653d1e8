// The seam between the show and the PC, part two: the runtime services (heap, memory fill, delay,
// time of day, console, standard output, keyboard BIOS, the Ctrl-Break vector, exit). The show's
// folders reach the PC through this header and platform/display.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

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
