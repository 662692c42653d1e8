// Stop signals during a recording: recorded by the handler, acted on by the recording's own flow.
#include "host/record/stop_signals.h"

#include <string.h>

#include <span>
#include <string>

namespace host {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

void KeepFirst(int signalNumber) {
  if (caughtSignal == 0) caughtSignal = signalNumber;
}

std::string Describe(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return "Ctrl-Break (SIGINT)";
    case SIGHUP: return "SIGHUP (the terminal closed)";
    default:
      if (const char* name = ::sigabbrev_np(signalNumber)) return std::string("SIG") + name;
      return "signal " + std::to_string(signalNumber);
  }
}

// The signals a recording stops on, the last one caught forgotten first: the claim may take one
// as soon as it is made.
std::span<const int> StopSignalsAfresh() {
  caughtSignal = 0;
  return posix::fatalSignals;
}

}  // namespace

StopSignals::StopSignals() : claim_(StopSignalsAfresh(), posix::SignalUse::Take, KeepFirst) {}

int StopSignals::Caught() { return caughtSignal; }

void StopSignals::Forget(int signalNumber) {
  if (caughtSignal == signalNumber) caughtSignal = 0;
}

Interrupted SignalInterruption(int signalNumber) {
  return Interrupted("recording interrupted by " + Describe(signalNumber) + ": the partial video was removed",
                     signalNumber == SIGINT ? 255 : 128 + signalNumber, signalNumber == SIGINT ? 0 : signalNumber);
}

void ThrowIfStopped() {
  if (const int signalNumber = StopSignals::Caught()) throw SignalInterruption(signalNumber);
}

}  // namespace host
