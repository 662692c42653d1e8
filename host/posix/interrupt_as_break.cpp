// The handler only raises the keyboard's break line; the machine acts on it between two platform
// calls, in the program's own flow.
#include "host/posix/interrupt_as_break.h"

#include "machine/keyboard.h"

namespace host::posix {

namespace {

void PressBreak(int) { machine::Keyboard::PressBreak(); }

}  // namespace

InterruptAsBreak::InterruptAsBreak() {
  struct sigaction action {};
  action.sa_handler = PressBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping pacer wakes and goes on
  sigaction(SIGINT, &action, &previous_);
}

InterruptAsBreak::~InterruptAsBreak() { sigaction(SIGINT, &previous_, nullptr); }

}  // namespace host::posix
