// The Ctrl-Break hook only records a press: the console's flush acts on it.
#include "runtime/break_vector.h"

#include "platform/runtime.h"

volatile uint8_t breakPending;

namespace {

platform::InterruptHandler savedBreakVector;  // the vector 1Bh found at start-up
bool breakVectorTaken;

void BreakHook() { breakPending = 1; }

}  // namespace

void TakeBreakVector() {
  savedBreakVector = platform::GetBreakVector();
  breakVectorTaken = true;
  platform::SetBreakVector(BreakHook);
}

void RestoreBreakVector() {
  if (!breakVectorTaken) return;
  platform::SetBreakVector(savedBreakVector);
  breakVectorTaken = false;
}
