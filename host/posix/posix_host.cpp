// Each of the machine's questions answered by the piece of host/posix/ that knows.
#include "host/posix/posix_host.h"

#include "host/posix/local_clock.h"
#include "host/posix/standard_output.h"

namespace host::posix {

PosixHost::PosixHost(bool mirrorConsoleToTerminal) {
  if (mirrorConsoleToTerminal) terminal_.emplace();
}

platform::TimeOfDay PosixHost::LocalTime() { return LocalTimeOfDay(); }

void PosixHost::EchoConsole(std::string_view text) {
  if (terminal_) terminal_->Write(text);
}

void PosixHost::WriteStandardOutput(std::string_view text) { posix::WriteStandardOutput(text); }

std::optional<uint16_t> PosixHost::PendingKey() { return terminal_ ? terminal_->PendingKey() : std::nullopt; }

}  // namespace host::posix
