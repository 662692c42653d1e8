// The Ctrl-Break vector: taken over at start-up so that a press is only recorded, put back on the
// way out. The console acts on a recorded press; every ending puts the vector back.
#pragma once

#include <cstdint>

extern volatile uint8_t breakPending;  // 1 from a Ctrl-Break press until it is acted on, else 0

// Points the Ctrl-Break vector at a hook that sets breakPending, keeping the one found.
void TakeBreakVector();

// Puts back the Ctrl-Break vector found by TakeBreakVector. Called only on the way out; does
// nothing if the vector was not taken.
void RestoreBreakVector();
