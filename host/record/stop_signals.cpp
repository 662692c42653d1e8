// Stop signals during a recording: recorded by the handler, acted on by the recording's own flow.
#include "host/record/stop_signals.h"

#include <string.h>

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

}  // namespace

StopSignals::StopSignals() {
  caughtSignal = 0;
  const ending::FatalSignalsHeld held;
  for (std::size_t i = 0; i < std::size(ending::fatalSignals); ++i) {
    const int signalNumber = ending::fatalSignals[i];
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = KeepFirst;
    sigaction(signalNumber, &action, &previous_[i]);
    installed_[i] = true;
  }
}

StopSignals::~StopSignals() {
  const ending::FatalSignalsHeld held;
  for (std::size_t i = 0; i < std::size(ending::fatalSignals); ++i) {
    if (installed_[i]) sigaction(ending::fatalSignals[i], &previous_[i], nullptr);
  }
}

int StopSignals::Caught() { return caughtSignal; }

void StopSignals::Forget(int signalNumber) {
  if (caughtSignal == signalNumber) caughtSignal = 0;
}

Interrupted SignalInterruption(int signalNumber) {
  return Interrupted("recording interrupted by " + Describe(signalNumber) + ": the partial video was removed",
                     signalNumber == SIGINT ? 255 : 128 + signalNumber);
}

void ThrowIfStopped() {
  if (const int signalNumber = StopSignals::Caught()) throw SignalInterruption(signalNumber);
}

}  // namespace host
