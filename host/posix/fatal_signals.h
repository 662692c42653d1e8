// The one table of the fatal signals' handlers. One handler is installed for each fatal signal
// while anything holds a claim on it; what it does is chosen by the claims held at that moment, so
// that no part of the program installs over another's handler and has to restore it in turn.
#pragma once

#include <signal.h>

#include <csignal>
#include <initializer_list>
#include <iterator>
#include <span>

namespace host::posix {

// The catchable signals whose default is to end the process, and which must not leave a file
// half-written or the terminal changed. (SIGKILL cannot be caught; the real-time signals are
// left alone.)
inline constexpr int fatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// Holds the fatal signals back for the life of the object, so that a registration and the step
// it covers (creating a file, starting a child) happen together or not at all.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// What a claim's function is for, when one of its signals comes.
enum class SignalUse {
  // It takes the signal and the program goes on: of the claims that take a signal, the newest
  // alone is called (SIGINT as the machine's Ctrl-Break; a recording's stop).
  Take,
  // The signal ends the program: when no claim takes it, every claim that undoes is called, the
  // newest first (the terminal given back, the half-written files removed), and then the signal
  // takes the course it had before the first claim (the default: the process ends with it). A
  // function may end the process itself.
  Undo,
};

// A signal that was ignored when the first claim on it came (as under nohup) stays ignored, unless
// a claim that takes it says otherwise: SIGINT as the machine's Ctrl-Break is taken all the same,
// so that a show started with SIGINT ignored (a shell's job) still answers a press.
enum class WhenIgnored { StaysIgnored, TakenAllTheSame };

// A claim on some of the fatal signals (and SIGABRT, which an internal failure raises, for Undo),
// from construction to destruction. Installed without SA_RESTART, so that a blocked wait returns
// and looks at what was taken. The function is called in the handler: async-signal-safe only. A
// few claims can be held at once; more throw std::length_error.
class SignalClaim {
 public:
  SignalClaim(std::span<const int> signals, SignalUse use, void (*function)(int),
              WhenIgnored whenIgnored = WhenIgnored::StaysIgnored);
  SignalClaim(std::initializer_list<int> signals, SignalUse use, void (*function)(int),
              WhenIgnored whenIgnored = WhenIgnored::StaysIgnored)
      : SignalClaim(std::span<const int>(signals.begin(), signals.size()), use, function, whenIgnored) {}
  ~SignalClaim();
  SignalClaim(const SignalClaim&) = delete;
  SignalClaim& operator=(const SignalClaim&) = delete;

 private:
  int slot_;
};

// Raises `signalNumber` with it let through, once no claim is held on it: the process then ends by
// it as a parent sees (WIFSIGNALED) if its course is the default, and returns if it was ignored.
void EndBySignal(int signalNumber);

}  // namespace host::posix
