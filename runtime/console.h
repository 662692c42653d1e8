// The runtime's text console: start-up, the acting on a recorded Ctrl-Break and the normal end.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/break_vector.h"

// Brings up the console before the show's first stage: switches to 80 × 25 colour text if a
// graphics mode is active, clears breakPending and takes over the Ctrl-Break vector.
void StartConsole();

// Writes text and a line break (CR, LF) at the cursor of the text screen, then flushes, which acts
// on a pending break: "^C" then lands at the start of the next line.
void WriteConsoleLine(std::string_view text);

// The flush's look at breakPending: on a recorded press it empties the keyboard buffer, writes
// "^C" and a line break and ends the program with exit code 255. Otherwise it does nothing.
void CheckBreak();

// The normal end: closes the console (a last look at a pending break), then Terminate.
[[noreturn]] void Halt(uint8_t exitCode);
