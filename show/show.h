// The show: its stages in order, the credit line, and the program's entry.
#pragma once

#include <string_view>

// The grave accent before 96 is the byte 60h.
inline constexpr std::string_view creditLine = "A Tarvolink Intro by Sennovarrik at Tolvenia Party `96...";
static_assert(creditLine.size() == 57);

inline constexpr int showStageCount = 21;

// Puts the show's static state back as a fresh load of the program has it: the frame pointer,
// the point sets, the emitter, the tables and the break flag all zero. The tables are rebuilt by
// the stages as before; the generator and the console's saved vector are set by their own stages
// before anything reads them. Called before each run of the program but the first in a process.
void ResetShowState();

// Runs the 21 stages once, in order, and ends the process; never returns.
[[noreturn]] void RunShow();

// The program as the machine starts it: the runtime's start-up (the console and its break hook),
// then the show.
[[noreturn]] void ProgramEntry();
