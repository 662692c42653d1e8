// Runs a piece of test code as the program of a machine, so that it reaches the machine through
// the platform seam exactly as the show does.
#pragma once

#include <functional>
#include <utility>

#include "platform/display.h"
#include "platform/runtime.h"
#include "host/host_error.h"
#include "machine/machine.h"

namespace harness {

inline std::function<void()>& ProgramBody() {
  static std::function<void()> body;
  return body;
}

inline void RunProgramBody() {
  ProgramBody()();
  platform::ExitProcess(0);
}

// Runs `body` on `pc` and returns the exit code: 0 when the body returns, or whatever it passed to
// ExitProcess. A machine runs one program; use a fresh one for each call.
inline int RunOn(machine::Machine& pc, std::function<void()> body) {
  ProgramBody() = std::move(body);
  const int exitCode = pc.Run(RunProgramBody);
  ProgramBody() = nullptr;
  return exitCode;
}

// A front end that calls back at each refresh and each screen write.
class CallbackFrontEnd final : public machine::FrontEnd {
 public:
  std::function<void(const machine::Vga&, uint64_t refresh, machine::Tick now)> onRefresh;
  std::function<void(const machine::Vga&, machine::Tick now)> onScreenWritten;

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override {
    if (onRefresh) onRefresh(vga, refresh, now);
  }
  void ScreenWritten(const machine::Vga& vga, machine::Tick now) override {
    if (onScreenWritten) onScreenWritten(vga, now);
  }
};

// Ends the run at one refresh, as a closed window does.
class StopAt final : public machine::FrontEnd {
 public:
  explicit StopAt(uint64_t refresh) : refresh_(refresh) {}
  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override {
    if (refresh == refresh_) throw machine::ProgramStop{255};
  }

 private:
  uint64_t refresh_;
};

}  // namespace harness
