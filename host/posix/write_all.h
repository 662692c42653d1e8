// Writing every byte to a file descriptor: the one loop around write(2), which the files, the
// pipes, the terminal and the signal handlers all write through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace host::posix {

// What to do when a non-blocking descriptor is full (EAGAIN): wait until it takes more, or give
// the rest back to the caller, which waits in its own way (or takes it as a failure).
enum class WhenFull { Wait, Return };

struct Written {
  std::size_t bytes = 0;  // how many went out
  int error = 0;          // 0 when all did, else the errno that stopped it (EIO: a write took nothing)
};

// Writes the `size` bytes at `data`, going on after a short write and after a signal interrupted
// the call (EINTR). Async-signal-safe: write(2) and poll(2) alone, errno as the last call left it.
Written WriteAll(int fd, const void* data, std::size_t size, WhenFull whenFull);

inline Written WriteAll(int fd, std::string_view text, WhenFull whenFull) {
  return WriteAll(fd, text.data(), text.size(), whenFull);
}
inline Written WriteAll(int fd, std::span<const uint8_t> bytes, WhenFull whenFull) {
  return WriteAll(fd, bytes.data(), bytes.size(), whenFull);
}

}  // namespace host::posix
