// Writing a whole text to a file descriptor: standard output, or the terminal.
#pragma once

#include <string_view>

namespace host::posix {

// Writes all of `text`, going on after a signal interrupts the call. A descriptor that refuses
// (closed, a broken pipe) ends the write quietly: what the show prints is not worth stopping for.
void WriteAll(int fd, std::string_view text);

// The process's standard output.
void WriteStandardOutput(std::string_view text);

}  // namespace host::posix
