// What an ending that cannot unwind does (a fatal signal, the display gone): the files being
// written are removed and the child processes stopped, so that nothing half-done outlives us.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "host/posix/fatal_signals.h"

namespace host::ending {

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
// SIGINT, which is Ctrl-Break, ends it with exit code 255 as the show's own break does. It is the
// oldest claim of the fatal signals' table (host/posix/fatal_signals.h): what takes a signal for a
// while (the machine's Ctrl-Break, a recording) or gives something back first (the terminal
// screen) claims it after. One exists at a time: main holds it for the whole run.
class FatalSignals {
 public:
  FatalSignals();

 private:
  posix::SignalClaim claim_;
};

// Writes `line` to standard error, undoes what is unfinished and exits with `exitCode`, without
// unwinding: for a failure reported where nothing may throw (inside a C library's callback).
// Async-signal-safe.
[[noreturn]] void EndAbruptly(const char* line, int exitCode);

}  // namespace host::ending
