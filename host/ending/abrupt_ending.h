// What an ending that cannot unwind does (a fatal signal, the display gone): the files being
// written are removed and the child processes stopped, so that nothing half-done outlives us.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>

namespace host::ending {

// The catchable signals whose default is to end the process, and which must not leave a file
// half-written or the terminal changed. (SIGKILL cannot be caught; the real-time signals are
// left alone.)
inline constexpr int fatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// Holds the fatal signals back for the life of the object, so that a registration below and the
// step it covers (creating a file, starting a child) happen together or not at all.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// A file name that an abrupt ending removes, for as long as it is set: a file being written that
// is not yet whole. A few can be set at once (a frame, a screenshot, a recording); setting more
// throws std::length_error.
class HalfWrittenName {
 public:
  HalfWrittenName() = default;
  ~HalfWrittenName() { Clear(); }
  HalfWrittenName(const HalfWrittenName&) = delete;
  HalfWrittenName& operator=(const HalfWrittenName&) = delete;

  void Set(const std::filesystem::path& path);
  void Clear();

 private:
  int slot_ = -1;
};

// A child process that an abrupt ending kills, for as long as it is set.
class ChildToStop {
 public:
  ChildToStop() = default;
  ~ChildToStop() { Clear(); }
  ChildToStop(const ChildToStop&) = delete;
  ChildToStop& operator=(const ChildToStop&) = delete;

  void Set(pid_t pid);
  void Clear();

 private:
  int slot_ = -1;
};

// Removes every half-written name and kills every child set. Async-signal-safe.
void UndoUnfinished();

// While one exists, a fatal signal (unless it was ignored when the program started, as under
// nohup) undoes what is unfinished and then ends the process as that signal does by default;
// SIGINT, which is Ctrl-Break, ends it with exit code 255 as the show's own break does. Whatever
// catches a signal for a while (the machine's Ctrl-Break, a recording, the terminal screen) puts
// this handler back when done. One exists at a time: main holds it for the whole run.
class FatalSignals {
 public:
  FatalSignals();
  ~FatalSignals();
  FatalSignals(const FatalSignals&) = delete;
  FatalSignals& operator=(const FatalSignals&) = delete;

 private:
  struct sigaction previous_[std::size(fatalSignals)] = {};
  bool installed_[std::size(fatalSignals)] = {};
};

// Writes `line` to standard error, undoes what is unfinished and exits with `exitCode`, without
// unwinding: for a failure reported where nothing may throw (inside a C library's callback).
// Async-signal-safe.
[[noreturn]] void EndAbruptly(const char* line, int exitCode);

}  // namespace host::ending
