// The signals that stop a recording, caught so that its partial output can be removed and the
// encoder stopped before the program ends with the signal's status.
#pragma once

#include <string>

#include "host/host_error.h"
#include "host/posix/fatal_signals.h"

namespace host {

// While one exists, the fatal signals (host/posix/fatal_signals.h: SIGINT, which is Ctrl-Break at
// the terminal, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the others) are recorded rather than acted
// on, except those ignored when the program started (nohup's SIGHUP stays ignored). The first one
// caught is kept. Taken without SA_RESTART, so a blocked wait returns and looks at the signal. A SIGPIPE that a write to the encoder raised is
// that write's failure, not a stop: the writer forgets it (Forget).
class StopSignals {
 public:
  StopSignals();

  // The stop signal caught since installation, or 0.
  static int Caught();
  // Forgets `signalNumber` if it is the one caught.
  static void Forget(int signalNumber);

 private:
  posix::SignalClaim claim_;
};

// A recording stopped before its end (a signal, a closed window); its partial output is removed.
// main reports it and exits with exitCode, or, for a signal that ends the program (any but
// SIGINT, which is Ctrl-Break), dies by that signal, so that a parent sees how it ended.
class Interrupted : public host::HostError {
 public:
  Interrupted(const std::string& what, int code, int endingSignal = 0)
      : host::HostError(what), exitCode(code), signalNumber(endingSignal) {}
  int exitCode;
  int signalNumber;  // the signal to end by once reported, or 0 to exit with exitCode
};

// The interruption by a stop signal: exit code 255 for Ctrl-Break, as the show's own, else the
// signal itself (128 + its number where it cannot end the program).
Interrupted SignalInterruption(int signalNumber);

// Throws Interrupted when a stop signal has been caught.
void ThrowIfStopped();

}  // namespace host
