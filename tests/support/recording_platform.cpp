// The recording platform's implementation of the seam.
#include "tests/support/recording_platform.h"

#include <algorithm>
#include <cstring>

namespace fake {

namespace {

// Stands in for the platform functions with one shared record. The functions in namespace platform
// log an Event and read or change plain fields of `state`, and those in namespace fake let a test
// run a program, press the break key and look through the log. ExitProcess throws and RunProgram
// catches, so a program ends without ending the test process. As `state` outlives a test, Reset
// has to come between runs that should not see each other.
Platform state;

// The hook gets a reference into the log itself, so a platform call made from it would append and
// could move the event it is looking at. Where Log comes first in a function, the hook sees the
// state before that call takes effect.
void Log(Call call, uint32_t first = 0, uint32_t second = 0, std::string text = {}) {
  state.log.push_back(Event{call, first, second, std::move(text)});
  if (state.onCall) state.onCall(state.log.back());
}

}  // namespace

Platform& State() { return state; }
// Replaces the hooks and the heap blocks too, so pointers from HeapAllocate end here.
void Reset() { state = Platform{}; }

int RunProgram(void (*program)()) {
  try {
    program();
  } catch (const Exit& exit) {
    return exit.exitCode;
  }
  // The program returned without ExitProcess; real codes are 0 to 255, so -1 stands apart.
  return -1;
}

void PressBreak() {
  if (state.breakVector != nullptr) state.breakVector();
}

std::vector<Event> Calls(Call call) {
  std::vector<Event> found;
  std::copy_if(state.log.begin(), state.log.end(), std::back_inserter(found),
               [call](const Event& e) { return e.call == call; });
  return found;
}

}  // namespace fake

namespace platform {

using fake::Call;
using fake::Log;
using fake::state;

void BiosSetMode(uint8_t mode) {
  Log(Call::BiosSetMode, mode);
  state.mode = mode;
  if (mode == graphicsMode) state.video.fill(0);
}
uint8_t BiosGetMode() {
  Log(Call::BiosGetMode);
  return state.mode;
}
void PortWrite(uint16_t port, uint8_t value) {
  Log(Call::PortWrite, port, value);
  if (port == dacWriteIndexPort) {
    state.dacIndex = value;
    state.dacComponent = 0;
  } else if (port == dacDataPort) {
    // Three data writes fill one entry: after index 1 they land in dac[3], dac[4] and dac[5], and
    // the index becomes 2. The 8-bit index wraps from 255 to 0, which keeps the highest offset at
    // 767.
    state.dac[static_cast<std::size_t>(state.dacIndex * 3 + state.dacComponent)] = value;
    if (++state.dacComponent == 3) {
      state.dacComponent = 0;
      ++state.dacIndex;
    }
  }
}
uint8_t PortRead(uint16_t port) {
  Log(Call::PortRead, port);
  return state.inputStatus(state.portReads++);
}
uint8_t* VideoMemory() {
  Log(Call::VideoMemory);
  return state.video.data();
}
void ScreenWriteStarts() { Log(Call::ScreenWriteStarts); }
void ScreenWritten() {
  ++state.screenWrites;
  // The hook runs before the event is logged, so calls it causes stand ahead of ScreenWritten in
  // the log.
  if (state.onScreenWritten) state.onScreenWritten(state.screenWrites);
  Log(Call::ScreenWritten);
}
uint8_t* HeapAllocate(std::size_t bytes) {
  Log(Call::HeapAllocate, static_cast<uint32_t>(bytes));
  if (bytes > state.freeMemory) return nullptr;
  state.freeMemory -= bytes;
  // The non-zero fill shows up code that expects cleared memory. Growing the outer vector moves
  // the blocks' owners but not their bytes, so earlier pointers stay valid.
  state.heap.emplace_back(bytes, uint8_t{0xA5});
  return state.heap.back().data();
}
void HeapRelease(uint8_t*, std::size_t bytes) {
  Log(Call::HeapRelease, static_cast<uint32_t>(bytes));
  // Only the budget is given back; the block itself stays in state.heap until Reset.
  state.freeMemory += bytes;
}
void FillMemory(uint8_t* destination, std::size_t bytes, uint8_t value) {
  Log(Call::FillMemory, static_cast<uint32_t>(bytes), value);
  std::memset(destination, value, bytes);
}
void DelayMs(uint16_t milliseconds) { Log(Call::DelayMs, milliseconds); }
TimeOfDay GetTimeOfDay() {
  Log(Call::GetTimeOfDay);
  return state.time;
}
void ConsoleWrite(std::string_view text) {
  Log(Call::ConsoleWrite, 0, 0, std::string(text));
  state.console += text;
}
void WriteStandardOutput(std::string_view text) {
  Log(Call::WriteStandardOutput, 0, 0, std::string(text));
  state.standardOutput += text;
}
bool KeyAvailable() {
  Log(Call::KeyAvailable);
  return !state.keys.empty();
}
uint16_t ReadKey() {
  Log(Call::ReadKey);
  if (state.keys.empty()) return 0;
  const uint16_t key = state.keys.front();
  state.keys.pop_front();
  return key;
}
InterruptHandler GetBreakVector() {
  Log(Call::GetBreakVector);
  return state.breakVector;
}
void SetBreakVector(InterruptHandler handler) {
  Log(Call::SetBreakVector);
  state.breakVector = handler;
}
void ExitProcess(uint8_t exitCode) {
  Log(Call::ExitProcess, exitCode);
  throw fake::Exit{exitCode};
}

}  // namespace platform
