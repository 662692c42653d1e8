// The controlling terminal: opened once, written whole, read one byte at a time without waiting.
#include "host/posix/controlling_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/posix/write_all.h"

namespace host::posix {

ControllingTerminal::ControllingTerminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

ControllingTerminal::~ControllingTerminal() {
  if (fd_ >= 0) ::close(fd_);
}

void ControllingTerminal::Write(std::string_view text) const {
  if (fd_ >= 0) WriteAll(fd_, text, WhenFull::Return);
}

std::optional<uint16_t> ControllingTerminal::PendingKey() const {
  int waiting = 0;
  if (fd_ < 0 || ::tcgetpgrp(fd_) != ::getpgrp()) return std::nullopt;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return std::nullopt;
  unsigned char c = 0;
  if (::read(fd_, &c, 1) != 1) return std::nullopt;
  return static_cast<uint16_t>(c);
}

}  // namespace host::posix
