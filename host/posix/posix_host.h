// The machine's host on Linux: the local clock, standard output, and, when the show has the
// terminal to itself, the console mirrored there and the keys typed on it.
#pragma once

#include <optional>

#include "host/posix/controlling_terminal.h"
#include "machine/host.h"

namespace host::posix {

class PosixHost final : public machine::Host {
 public:
  // `mirrorConsoleToTerminal`: copy the console's text to the controlling terminal and take the
  // keys typed there. A recording leaves the terminal to its progress bar.
  explicit PosixHost(bool mirrorConsoleToTerminal);

  platform::TimeOfDay LocalTime() override;
  void EchoConsole(std::string_view text) override;
  void WriteStandardOutput(std::string_view text) override;
  std::optional<uint16_t> PendingKey() override;

 private:
  std::optional<ControllingTerminal> terminal_;
};

}  // namespace host::posix
