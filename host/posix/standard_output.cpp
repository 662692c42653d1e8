// write(2) until the whole text is out.
#include "host/posix/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace host::posix {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

}  // namespace host::posix
