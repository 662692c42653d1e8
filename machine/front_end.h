// What a front end sees of the machine: the display at each refresh and at each screen write.
#pragma once

#include "machine/clock.h"
#include "machine/vga.h"

namespace machine {

// A front end puts the machine's screen somewhere: a window, files, a terminal, nowhere. The
// machine calls it from the program's own thread, so it needs no locks. A front end may throw its
// own exception to stop the run (it propagates out of Machine::Run), or ProgramStop to end the
// program as if the power were cut (a closed window).
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The start of display refresh number `refresh` (at tick refresh × ticksPerRefresh): the
  // picture the monitor shows during it is the VGA state at this moment.
  virtual void Refresh(const Vga& vga, uint64_t refresh, Tick now) {
    (void)vga, (void)refresh, (void)now;
  }

  // The BIOS has just switched the video mode (the VGA holds the new mode). Console text written
  // after a switch to text mode comes after this call, so a front end sharing the user's terminal
  // can hand it back first.
  virtual void ModeSet(const Vga& vga, Tick now) { (void)vga, (void)now; }

  // The program has just written the whole of video memory (a present or the flash's copy).
  virtual void ScreenWritten(const Vga& vga, Tick now) { (void)vga, (void)now; }

  // The program has ended with this exit code; the VGA holds its final state.
  virtual void ProgramEnded(const Vga& vga, Tick now, int exitCode) {
    (void)vga, (void)now, (void)exitCode;
  }
};

// Thrown by a front end to end the program at once with an exit code (a window closed mid-show).
struct ProgramStop {
  int exitCode;
};

}  // namespace machine
