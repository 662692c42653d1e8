// The virtual PC: clock, VGA, keyboard, heap, time of day and DOS exit, behind the platform seam.
// What it needs of the computer it runs on comes through machine::Host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"
#include "machine/clock.h"
#include "machine/front_end.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/vga.h"

namespace machine {

inline constexpr std::size_t defaultFreeMemory = 592 * 1024;  // conventional memory left to a program

struct Settings {
  std::optional<platform::TimeOfDay> fixedTime;  // the time of day DOS reports; the host's if unset
  Tick frameTicks = ticksPerRefresh;  // processor time of one frame's work; 0: unlimited speed
  std::size_t freeMemory = defaultFreeMemory;  // bytes the heap can give out
  uint8_t startMode = platform::textMode;      // video mode the machine is in when the program starts
};

class Machine {
 public:
  // The host outlives the machine.
  Machine(Settings settings, std::vector<FrontEnd*> frontEnds, Host& host = DefaultHost());
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs the program on this machine until it ends; returns its exit code. One run per machine.
  // A front end's own exceptions propagate; a front end's ProgramStop ends the run with its code.
  int Run(void (*program)());
  // A Ctrl-Break was pending when Run started (and was not carried into the run).
  bool PressedBeforeRun() const { return pressedBeforeRun_; }

  // The machine whose program is running: the platform seam's calls go to it.
  static Machine& Current() { return *current_; }

  Vga& Display() { return vga_; }
  const Vga& Display() const { return vga_; }
  Keyboard& Keys() { return keyboard_; }
  Tick Now() const { return now_; }
  const Settings& Config() const { return settings_; }
  // The processor's speed from the next frame on, as an emulator's cycle keys change it: the
  // frames stay the same, only their pace changes.
  void SetFrameTicks(Tick frameTicks) { settings_.frameTicks = frameTicks; }
  std::size_t FreeMemory() const { return freeMemory_; }

  // Moves virtual time on; each refresh boundary crossed is handed to the front ends in turn.
  void Advance(Tick ticks);

  // ---- the platform seam's implementation (machine/platform.cpp forwards here) ----
  // Runs interrupt 1Bh when Ctrl-Break was pressed. Every seam call asks first, so the test is inline.
  void ServiceInterrupts() {
    if (!inInterrupt_ && Keyboard::TakeBreak()) RunBreakInterrupt();
  }
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);
  void SetMode(uint8_t mode);
  void ScreenWriteStarts();
  void ScreenWritten();
  uint8_t* Allocate(std::size_t bytes);
  void Release(uint8_t* block, std::size_t bytes);
  platform::TimeOfDay TimeOfDay() const;
  void ConsoleWrite(std::string_view text);
  void WriteStandardOutput(std::string_view text);
  platform::InterruptHandler BreakVector() const { return breakVector_; }
  void SetBreakVector(platform::InterruptHandler handler) { breakVector_ = handler; }

 private:
  void RunBreakInterrupt();

  static inline Machine* current_ = nullptr;  // set for the length of Run

  Settings settings_;
  std::vector<FrontEnd*> frontEnds_;
  Host& host_;
  Vga vga_;
  Keyboard keyboard_;
  Tick now_ = 0;
  uint64_t nextRefresh_ = 0;  // number of the next refresh to start
  std::size_t freeMemory_;
  // Heap blocks start on a cache line, so that the frame's vectorised block moves do not straddle lines.
  struct HeapBlockDelete {
    void operator()(uint8_t* block) const;
  };
  std::vector<std::unique_ptr<uint8_t[], HeapBlockDelete>> heapBlocks_;
  platform::InterruptHandler breakVector_ = nullptr;  // the BIOS leaves 1Bh doing nothing
  bool inInterrupt_ = false;
  bool ran_ = false;
  bool pressedBeforeRun_ = false;
};

// Thrown by platform::ExitProcess and caught by Machine::Run.
struct ProcessExit {
  int exitCode;
};

}  // namespace machine
