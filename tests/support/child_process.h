// Runs the built program as a child process: plainly with its output captured, or on a terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace child {

// The configuration folder every child is given (XDG_CONFIG_HOME), which does not exist: no
// settings file of the user's reaches a test. A test's own NAME=value entry replaces it.
inline constexpr const char* noConfigurationFolder = "/nonexistent/tarvolink-tests";

struct Result {
  int exitCode = -1;       // the process's exit code, or 128 + signal if a signal ended it
  int endingSignal = 0;    // the signal that ended it (WIFSIGNALED), or 0 when it exited
  std::string standardOutput;
  std::string standardError;
};

// Runs program with arguments, no standard input, a fresh session (no controlling terminal),
// and waits for it. `environment` entries (NAME=value) are added to the inherited environment;
// `fileSizeLimit` bytes, when given, is the largest file it may write (ulimit -f, SIGXFSZ at its
// default).
Result Run(const std::string& program, const std::vector<std::string>& arguments,
           const std::vector<std::string>& environment = {}, std::optional<long> fileSizeLimit = std::nullopt);

// A child started in the background, with no standard input and a fresh session, its output kept
// in memory files, so that a test can watch it and act on it while it runs.
class InBackground {
 public:
  struct Setup {
    std::vector<std::string> environment;  // NAME=value entries added to the inherited ones
    std::string standardOutput;            // a file to write standard output into (/dev/full); else kept
  };
  InBackground(const std::string& program, const std::vector<std::string>& arguments, const Setup& setup);
  ~InBackground();  // kills a child still running
  InBackground(const InBackground&) = delete;
  InBackground& operator=(const InBackground&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signalNumber);
  // The child's own children, from /proc (its encoder, say); empty once it has gone.
  std::vector<pid_t> Children() const;
  // Waits for the exit, killing the child when the time runs out.
  Result Wait(std::chrono::milliseconds limit = std::chrono::seconds(120));

 private:
  pid_t pid_ = -1;
  int output_ = -1, errors_ = -1;
};

// Whether a process `pid` still exists, as anything but a zombie.
bool Alive(pid_t pid);

// A pseudo-terminal's size as TIOCGWINSZ reports it.
struct TerminalSize {
  unsigned short columns = 80, rows = 25, pixelWidth = 0, pixelHeight = 0;
};

// A child on a pseudo-terminal of its own, which is its controlling terminal.
class OnTerminal {
 public:
  OnTerminal(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}, TerminalSize size = {});
  ~OnTerminal();
  OnTerminal(const OnTerminal&) = delete;
  OnTerminal& operator=(const OnTerminal&) = delete;

  // Reads the terminal until its output contains `text` or the time runs out.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
  // Waits until the child catches `signalNumber` (it has installed a handler for it), so that a
  // signal sent afterwards reaches the program rather than ending it. False when the time runs out
  // or the child has gone.
  bool WaitUntilCatching(int signalNumber, std::chrono::milliseconds limit);
  // Waits until no `signalNumber` sent to the child is pending any more: the child has taken it.
  // False when the time runs out or the child has gone.
  bool WaitUntilDelivered(int signalNumber, std::chrono::milliseconds limit);
  void Signal(int signalNumber);
  // Sends the signal to the child's whole process group, as a terminal's Ctrl-C does, but
  // without the terminal discarding its pending input.
  void SignalGroup(int signalNumber);
  void Type(const std::string& text);
  // Reads the terminal to the end and waits for the exit; returns the exit code.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(120));
  const std::string& Output() const { return output_; }
  // After Wait, the signal that ended the child (WIFSIGNALED), or 0 when it exited.
  int EndingSignal() const { return endingSignal_; }
  // Whether the terminal echoes typed keys, as its modes are now.
  bool Echoing() const;
  // The terminal's local modes and its non-canonical read settings (VMIN, VTIME), as they are now,
  // in one comparable value.
  std::string InputModes() const;
  pid_t Pid() const { return pid_; }

 private:
  struct SignalMasks {
    uint64_t caught = 0, pending = 0;
  };
  // Reads the child's signal masks from /proc, restricted to `signalNumber`, until `reached`.
  bool WaitForSignalState(int signalNumber, bool (*reached)(const SignalMasks&), std::chrono::milliseconds limit);
  void ReadAvailable(std::chrono::milliseconds limit);
  int pid_ = -1;
  int terminal_ = -1;
  std::string output_;
  int endingSignal_ = 0;
};

}  // namespace child
