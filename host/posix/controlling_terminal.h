// The controlling terminal (/dev/tty), where the console's text is mirrored and where keys typed
// during the show wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::posix {

class ControllingTerminal {
 public:
  // Opens /dev/tty; without one (a pipeline, a service) the terminal stays closed and does nothing.
  ControllingTerminal();
  ~ControllingTerminal();
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  void Write(std::string_view text) const;

  // One byte the user has typed, when one is waiting and the program is in the terminal's
  // foreground: a key typed while the show only looks is left for the shell, and a program run
  // in the background never takes the shell's input.
  std::optional<uint16_t> PendingKey() const;

 private:
  int fd_ = -1;
};

}  // namespace host::posix
