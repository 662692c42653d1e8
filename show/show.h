// The show: its stages in order, the credit line, and the program's entry.
#pragma once

#include <string_view>

// The grave accent before 96 is the byte 60h.
inline constexpr std::string_view creditLine = "A Tarvolink Intro by Sennovarrik at Tolvenia Party `96...";
static_assert(creditLine.size() == 57);

inline constexpr int showStageCount = 21;

// Runs the 21 stages once, in order, and ends the process; never returns.
[[noreturn]] void RunShow();

// The program as the machine starts it: the runtime's start-up (the console and its break hook),
// then the show.
[[noreturn]] void ProgramEntry();
