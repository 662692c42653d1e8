// The handler only raises the keyboard's break line; the machine acts on it between two platform
// calls, in the program's own flow.
#include "host/posix/interrupt_as_break.h"

#include "machine/keyboard.h"

namespace host::posix {

namespace {

void PressBreak(int) { machine::Keyboard::PressBreak(); }

}  // namespace

// Without SA_RESTART (the table's way): a sleeping pacer wakes and goes on. Taken even when the
// program started with SIGINT ignored: a shell that runs it so still lets it answer a press.
InterruptAsBreak::InterruptAsBreak() : claim_({SIGINT}, SignalUse::Take, PressBreak, WhenIgnored::TakenAllTheSame) {}

}  // namespace host::posix
