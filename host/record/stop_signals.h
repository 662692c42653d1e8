// The signals that stop a recording, caught so that its partial output can be removed; and
// SIGPIPE ignored, so that an encoder that died is an error with a message, not a silent death.
#pragma once

#include <csignal>
#include <iterator>
#include <string>

#include "host/host_error.h"

namespace host {

// While one exists: SIGINT (Ctrl-Break at the terminal), SIGTERM and SIGHUP are recorded rather
// than acted on, and SIGPIPE is ignored. The previous dispositions come back on destruction.
// Installed without SA_RESTART, so a blocked write or wait returns and looks at the signal.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The stop signal caught since installation, or 0.
  static int Caught();

 private:
  static constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction previous_[std::size(handledSignals)] = {};
};

// A recording stopped before its end (a signal, a closed window); its partial output is removed.
// main reports it and exits with exitCode.
class Interrupted : public host::HostError {
 public:
  Interrupted(const std::string& what, int exitCode) : host::HostError(what), exitCode(exitCode) {}
  int exitCode;
};

// The interruption by a stop signal: exit code 255 for Ctrl-Break, as the show's own, else
// 128 + the signal's number.
Interrupted SignalInterruption(int signalNumber);

// Throws Interrupted when a stop signal has been caught.
void ThrowIfStopped();

}  // namespace host
