// A recording platform for the tests above the seam: every call is logged, the hardware is a few
// plain arrays, and ExitProcess throws.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"

namespace fake {

enum class Call {
  BiosSetMode, BiosGetMode, PortWrite, PortRead, VideoMemory, ScreenWriteStarts, ScreenWritten, HeapAllocate,
  HeapRelease, FillMemory, DelayMs, GetTimeOfDay, ConsoleWrite, WriteStandardOutput,
  KeyAvailable, ReadKey, GetBreakVector, SetBreakVector, ExitProcess,
};

struct Event {
  Call call;
  uint32_t first = 0;   // mode, port, bytes, milliseconds, exit code...
  uint32_t second = 0;  // value written, fill value
  std::string text;     // console and standard output text
};

struct Exit {
  int exitCode;
};

struct Platform {
  std::vector<Event> log;
  uint8_t mode = platform::textMode;
  std::array<uint8_t, platform::videoMemorySize> video{};
  std::array<uint8_t, 768> dac{};
  uint8_t dacIndex = 0;
  int dacComponent = 0;
  std::size_t freeMemory = 600000;
  std::vector<std::vector<uint8_t>> heap;
  platform::TimeOfDay time{12, 34, 56, 78};
  std::deque<uint16_t> keys;
  platform::InterruptHandler breakVector = nullptr;
  std::string console;         // all console text
  std::string standardOutput;  // all standard output text
  // Input Status 1 for the n-th read (0-based): by default bit 3 is set for reads 5 and 6 of
  // every 10, so WaitRetrace always ends.
  std::function<uint8_t(uint64_t)> inputStatus = [](uint64_t n) -> uint8_t {
    return (n % 10 == 5 || n % 10 == 6) ? platform::verticalRetraceBit : 0;
  };
  uint64_t portReads = 0;
  // Called before each screen write is logged, e.g. to press Ctrl-Break at a chosen frame.
  std::function<void(int screenWrites)> onScreenWritten;
  int screenWrites = 0;
  // Called as each call is logged, so that a test can look at the show's state at that moment. It
  // must not call the platform itself.
  std::function<void(const Event& call)> onCall;
};

// The fake's state; Reset gives a fresh one (text mode, empty log, nothing allocated).
Platform& State();
void Reset();

// Runs a program to its ExitProcess and returns the exit code.
int RunProgram(void (*program)());

// Calls the installed Ctrl-Break vector, as the keyboard interrupt would.
void PressBreak();

// The events of one kind, in order.
std::vector<Event> Calls(Call call);

}  // namespace fake
