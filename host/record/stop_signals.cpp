// Stop signals during a recording: recorded by the handler, acted on by the recording's own flow.
#include "host/record/stop_signals.h"

#include <string>

namespace host {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

std::string Describe(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return "Ctrl-Break (SIGINT)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP (the terminal closed)";
    default: return "signal " + std::to_string(signalNumber);
  }
}

}  // namespace

StopSignals::StopSignals() {
  caughtSignal = 0;
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = handledSignals[i] == SIGPIPE ? SIG_IGN : [](int signalNumber) { caughtSignal = signalNumber; };
    sigaction(handledSignals[i], &action, &previous_[i]);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) sigaction(handledSignals[i], &previous_[i], nullptr);
}

int StopSignals::Caught() { return caughtSignal; }

Interrupted SignalInterruption(int signalNumber) {
  return Interrupted("recording interrupted by " + Describe(signalNumber) + ": the partial video was removed",
                     signalNumber == SIGINT ? 255 : 128 + signalNumber);
}

void ThrowIfStopped() {
  if (const int signalNumber = StopSignals::Caught()) throw SignalInterruption(signalNumber);
}

}  // namespace host
