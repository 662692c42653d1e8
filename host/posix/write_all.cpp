// The loop around write(2): short writes and signals go on; a full descriptor waits or returns.
#include "host/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host::posix {

Written WriteAll(int fd, const void* data, std::size_t size, WhenFull whenFull) {
  const auto* const bytes = static_cast<const unsigned char*>(data);
  Written written;
  while (written.bytes < size) {
    const ssize_t taken = ::write(fd, bytes + written.bytes, size - written.bytes);
    if (taken > 0) {
      written.bytes += static_cast<std::size_t>(taken);
      continue;
    }
    if (taken < 0 && errno == EINTR) continue;
    if (taken < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && whenFull == WhenFull::Wait) {
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);  // a signal or an error ends the wait too: the next write tells
      continue;
    }
    written.error = taken < 0 ? errno : EIO;  // a write that takes nothing and says no reason takes no more
    break;
  }
  return written;
}

}  // namespace host::posix
