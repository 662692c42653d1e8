// The program's one way out: the vectors restored, the code handed to DOS. The normal end, which
// closes the console first, is the console's Halt.
#pragma once

#include <cstdint>
#include <source_location>

// Restores every vector taken over at start-up and ends the process with the code.
[[noreturn]] void Terminate(uint8_t exitCode);

// A run-time error: restores the vectors, writes "Runtime error N at SSSS:OOOO." and a line
// break to standard output and ends with exit code N. `where` locates the failed request: the
// segment names its source file, the offset is its line.
[[noreturn]] void RunError(uint8_t errorCode, std::source_location where);
