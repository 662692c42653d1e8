// Child processes for the end-to-end tests: fork and exec with pipes, or on a pseudo-terminal.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace child {

namespace {

// In the child before exec: the test's entries over the inherited environment. The program
// reads no settings file of the user's: the configuration folder is one that is never there,
// unless the test names its own.
void UseEnvironment(const std::vector<std::string>& entries) {
  // The order matters: a test's own XDG_CONFIG_HOME entry comes later, in the loop, and replaces
  // this one.
  setenv("XDG_CONFIG_HOME", noConfigurationFolder, 1);
  // putenv stores the pointer itself, not a copy, so the entries' strings must stay in place until
  // execv has read them.
  for (const std::string& entry : entries) putenv(const_cast<char*>(entry.c_str()));
}

// The pointers borrow the caller's strings, so program and arguments must outlive the vector. The
// program's path doubles as argv[0], and the closing null is what execv needs to find the end.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// An exit with 3 gives 3, and an end by SIGKILL (9) gives 128 + 9 = 137. A program that itself
// exits with 137 looks the same here; SignalOf tells the two apart.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int SignalOf(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

}  // namespace

// There is no time limit: the call lasts until both pipes reach their end, so a grandchild that
// still holds one open keeps it waiting too.
Result Run(const std::string& program, const std::vector<std::string>& arguments,
           const std::vector<std::string>& environment, std::optional<long> fileSizeLimit) {
  int out[2], err[2];
  // Close-on-exec drops the pipes' original descriptors at execv, while the dup2 copies on 1 and 2
  // don't carry the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = ArgumentVector(program, arguments);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    UseEnvironment(environment);
    // Set between fork and exec, the limit binds the child alone and leaves the test process free
    // to write.
    if (fileSizeLimit) {
      const rlimit limit{static_cast<rlim_t>(*fileSizeLimit), static_cast<rlim_t>(*fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and buffered output copied from the test process. A program
    // that could not be started therefore shows up as exit code 127.
    _exit(127);
  }
  // The parent must give up its write ends, or the reads below would never see end of file and the
  // loop would not finish.
  close(out[1]);
  close(err[1]);
  Result result;
  // Both pipes are watched at once, because a child blocked on a full error pipe would never end
  // its standard output.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so a finished pipe no longer wakes the loop while
        // the other is still read.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.standardOutput : result.standardError).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = DecodeStatus(status);
  result.endingSignal = SignalOf(status);
  return result;
}

InBackground::InBackground(const std::string& program, const std::vector<std::string>& arguments,
                           const Setup& setup) {
  // Memory files rather than pipes: nothing reads the output until Wait, and a pipe would fill up
  // and block the child.
  output_ = memfd_create("child-stdout", MFD_CLOEXEC);
  errors_ = memfd_create("child-stderr", MFD_CLOEXEC);
  if (output_ < 0 || errors_ < 0) throw std::runtime_error("memfd_create failed");
  std::vector<char*> argv = ArgumentVector(program, arguments);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    // Without O_CREAT a named file must already exist. When one is named, output_ stays empty, and
    // so does the standard output that Wait returns.
    const int out = setup.standardOutput.empty() ? output_ : open(setup.standardOutput.c_str(), O_WRONLY);
    dup2(out, 1);
    dup2(errors_, 2);
    UseEnvironment(setup.environment);
    const rlimit noCore{0, 0};  // SIGQUIT and SIGXCPU would dump one
    setrlimit(RLIMIT_CORE, &noCore);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

// pid_ is positive only while the child has not been reaped by Wait; waitpid after the kill keeps
// it from staying a zombie.
InBackground::~InBackground() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(output_);
  close(errors_);
}

// Call it only before Wait, which sets pid_ to -1: kill takes -1 to mean every process the caller
// may signal.
void InBackground::Signal(int signalNumber) { kill(pid_, signalNumber); }

// The kernel lists children per thread, and this reads the main thread's list, so processes
// started from the child's other threads are not in it.
std::vector<pid_t> InBackground::Children() const {
  std::vector<pid_t> children;
  std::ifstream list("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

// Checks every 5 ms without blocking. A child killed at the deadline is reported with exit code
// 137 and ending signal SIGKILL.
Result InBackground::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(5000);
  }
  // Once reaped, the process number may be given to another process, so the destructor must not
  // signal it.
  pid_ = -1;
  auto readAll = [](int fd) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    // The child's writes moved the file offset it shares with this descriptor to the end, where a
    // plain read would find nothing; pread starts from its own offset, 0.
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, offset)) > 0; offset += n) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  };
  return Result{DecodeStatus(status), SignalOf(status), readAll(output_), readAll(errors_)};
}

bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name may itself hold spaces or parentheses, so the last ')' is the one that closes it. In
  // "42 (sh) Z 1" it is at 6, and the state letter at 8 is Z, a zombie.
  const std::size_t afterName = line.rfind(')');
  return afterName != std::string::npos && afterName + 2 < line.size() && line[afterName + 2] != 'Z';
}

OnTerminal::OnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, TerminalSize size) {
  std::vector<char*> argv = ArgumentVector(program, arguments);
  winsize window{};
  window.ws_row = size.rows;
  window.ws_col = size.columns;
  window.ws_xpixel = size.pixelWidth;
  window.ws_ypixel = size.pixelHeight;
  // The child gets the terminal as its standard input, output and error, so output_ holds both
  // output streams mixed. The parent keeps the master side in terminal_.
  pid_ = forkpty(&terminal_, nullptr, nullptr, &window);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    UseEnvironment(environment);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

bool OnTerminal::Echoing() const {
  termios modes{};
  return tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

std::string OnTerminal::InputModes() const {
  termios modes{};
  if (tcgetattr(terminal_, &modes) != 0) return "unknown";
  return "lflag=" + std::to_string(modes.c_lflag) + " vmin=" + std::to_string(modes.c_cc[VMIN]) +
         " vtime=" + std::to_string(modes.c_cc[VTIME]);
}

OnTerminal::~OnTerminal() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

// Does at most one read of up to 4096 bytes. A timeout, an interruption and a failed read all just
// return, so callers loop and keep their own deadline.
void OnTerminal::ReadAvailable(std::chrono::milliseconds limit) {
  pollfd fd{terminal_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(terminal_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

bool OnTerminal::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The search covers everything read so far, so text that arrived before the call counts, as does
  // text split between two reads.
  while (output_.find(text) == std::string::npos) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    ReadAvailable(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
  return true;
}

bool OnTerminal::WaitForSignalState(int signalNumber, bool (*reached)(const SignalMasks&),
                                    std::chrono::milliseconds limit) {
  // The masks keep signal n in bit n - 1: SIGINT, 2, is 0x2.
  const uint64_t bit = uint64_t{1} << (signalNumber - 1);
  const std::string statusPath = "/proc/" + std::to_string(pid_) + "/status";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status(statusPath);
    if (!status) return false;
    SignalMasks masks;
    std::string line;
    auto field = [&line](const char* name) {
      // Any other line yields 0, which leaves the masks as they were when or-ed in.
      return line.rfind(name, 0) == 0 ? std::stoull(line.substr(std::string(name).size()), nullptr, 16) : 0;
    };
    while (std::getline(status, line)) {
      masks.caught |= field("SigCgt:");
      // SigPnd holds what is pending for the thread, ShdPnd for the whole process, where a signal
      // sent with kill waits.
      masks.pending |= field("SigPnd:") | field("ShdPnd:");
    }
    if (reached(SignalMasks{masks.caught & bit, masks.pending & bit})) return true;
    // This paces the loop and also drains the terminal, so that a child with much to write does
    // not block before it reaches the state.
    ReadAvailable(std::chrono::milliseconds(5));
  }
  return false;
}

bool OnTerminal::WaitUntilCatching(int signalNumber, std::chrono::milliseconds limit) {
  return WaitForSignalState(signalNumber, [](const SignalMasks& masks) { return masks.caught != 0; }, limit);
}

// A signal that was never sent is not pending either, so send it first.
bool OnTerminal::WaitUntilDelivered(int signalNumber, std::chrono::milliseconds limit) {
  return WaitForSignalState(signalNumber, [](const SignalMasks& masks) { return masks.pending == 0; }, limit);
}

void OnTerminal::Signal(int signalNumber) { kill(pid_, signalNumber); }

// The negative number addresses a process group; forkpty made the child a session leader, so its
// group has its own number.
void OnTerminal::SignalGroup(int signalNumber) { kill(-pid_, signalNumber); }

// The text passes through the terminal's input handling like typed keys, so a Ctrl-C byte raises
// SIGINT if the modes allow it.
void OnTerminal::Type(const std::string& text) {
  if (write(terminal_, text.data(), text.size()) < 0) throw std::runtime_error("write to terminal failed");
}

int OnTerminal::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    // Reading goes on while waiting, because a child blocked on a full terminal could never exit.
    ReadAvailable(std::chrono::milliseconds(20));
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
  }
  pid_ = -1;
  // What the child wrote just before it ended is still in the terminal's buffer.
  pollfd fd{terminal_, POLLIN, 0};
  char buffer[4096];
  // The drain ends after 50 ms without output, or when read fails because no process holds the
  // other side any more.
  while (poll(&fd, 1, 50) > 0) {
    const ssize_t n = read(terminal_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  endingSignal_ = SignalOf(status);
  return DecodeStatus(status);
}

}  // namespace child
