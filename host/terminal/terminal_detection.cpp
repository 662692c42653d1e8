// The terminal's answers, read with a deadline in non-canonical mode.
#include "host/terminal/terminal_detection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>
#include <clocale>
#include <charconv>
#include <string>
#include <vector>

#include "host/posix/fatal_signals.h"
#include "host/posix/unique_fd.h"
#include "host/posix/write_all.h"
#include "host/terminal/terminal_answers.h"

namespace host::terminal {

namespace {

std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = parameters.find(';');
    const std::string_view field = parameters.substr(0, end);
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    parameters.remove_prefix(end + 1);
  }
  return numbers;
}

// One control sequence's answer; true for the device attributes.
bool ReadCsi(std::string_view parameters, char final, TerminalReport& report) {
  const bool privateMarker = !parameters.empty() && parameters.front() == '?';
  if (privateMarker) parameters.remove_prefix(1);
  const std::vector<int> numbers = Numbers(parameters);
  if (privateMarker && final == 'c') {
    for (std::size_t i = 1; i < numbers.size(); ++i) report.sixel = report.sixel || numbers[i] == 4;
    report.answered = true;
    return true;
  }
  if (privateMarker && final == 'S' && numbers.size() >= 3 && numbers[1] == 0) {
    if (numbers[0] == 1 && numbers[2] > 0) report.colourRegisters = numbers[2];
    if (numbers[0] == 2 && numbers.size() >= 4 && numbers[2] > 0 && numbers[3] > 0) report.largestSixel = Size{numbers[2], numbers[3]};
  }
  if (!privateMarker && final == 't' && numbers.size() >= 3 && numbers[1] > 0 && numbers[2] > 0) {
    if (numbers[0] == 4) report.textArea = Size{numbers[2], numbers[1]};
    if (numbers[0] == 6) report.cellSize = Size{numbers[2], numbers[1]};
  }
  return false;
}

// The modes QuietTerminal changed, for a fatal signal to give back: plain data written only while
// the signals are held back.
volatile std::sig_atomic_t quietFd = -1;
termios quietSavedModes{};

void GiveBackQuietModes(int) {
  if (quietFd >= 0) ::tcsetattr(quietFd, TCSANOW, &quietSavedModes);  // async-signal-safe
}

// The fatal signals' table (host/posix/fatal_signals.h) and SIGABRT: each ending gives the modes back.
constexpr std::array<int, std::size(posix::fatalSignals) + 1> endingSignals = [] {
  std::array<int, std::size(posix::fatalSignals) + 1> all{};
  std::copy(std::begin(posix::fatalSignals), std::end(posix::fatalSignals), all.begin());
  all.back() = SIGABRT;
  return all;
}();

// Holds the keyboard's signals back and keeps the terminal's modes changed for its life; any other
// fatal signal meanwhile gives the modes back before it ends the program.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd) : fd_(fd) {
    sigset_t keyboard;
    sigemptyset(&keyboard);
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP}) sigaddset(&keyboard, signalNumber);
    ::sigprocmask(SIG_BLOCK, &keyboard, &previousMask_);
    if (::tcgetattr(fd, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);  // ISIG stays: Ctrl-C waits, not lost
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    {
      const posix::FatalSignalsHeld held;  // the claim and the change come together
      quietSavedModes = saved_;
      quietFd = fd;
      giveBack_.emplace(endingSignals, posix::SignalUse::Undo, GiveBackQuietModes);
      changed_ = ::tcsetattr(fd, TCSANOW, &quiet) == 0;
    }
    if (!changed_) Release();
  }
  ~QuietTerminal() {
    if (changed_) ::tcsetattr(fd_, TCSANOW, &saved_);
    Release();
    ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;
  bool Changed() const { return changed_; }

 private:
  void Release() {
    const posix::FatalSignalsHeld held;
    giveBack_.reset();
    quietFd = -1;
  }

  int fd_;
  termios saved_{};
  sigset_t previousMask_{};
  bool changed_ = false;
  std::optional<posix::SignalClaim> giveBack_;  // held while the modes are changed
};

}  // namespace

bool ReadAnswers(std::string_view bytes, TerminalReport& report) {
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos; at = bytes.find('\x1b', at + 1)) {
    if (at + 1 >= bytes.size()) break;
    if (bytes[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 && static_cast<unsigned char>(bytes[end]) < 0x40) ++end;
      if (end >= bytes.size()) break;  // not all of it yet
      if (ReadCsi(bytes.substr(at + 2, end - at - 2), bytes[end], report)) return true;
      at = end;
    } else if (bytes[at + 1] == '_') {
      const std::size_t end = bytes.find("\x1b\\", at + 2);
      if (end == std::string_view::npos) break;
      const std::string_view body = bytes.substr(at + 2, end - at - 2);
      if (body.starts_with("G") && body.find("i=31") != std::string_view::npos && body.ends_with(";OK")) report.kitty = true;
      at = end;
    }
  }
  return false;
}

TerminalReport DetectTerminal(int fd, std::chrono::milliseconds limit) {
  TerminalReport report;
  if (::isatty(fd) != 1) return report;
  // From the background of its controlling terminal a read would stop the process.
  const pid_t foreground = ::tcgetpgrp(fd);
  if (foreground != -1 && foreground != ::getpgrp()) return report;
  // Standard output may be open for writing only: the answers are read from the same terminal.
  int input = fd;
  UniqueFd reopened;
  const int mode = ::fcntl(fd, F_GETFL);
  if (mode < 0) return report;
  if ((mode & O_ACCMODE) == O_WRONLY) {
    reopened = UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    struct stat output {}, terminal {};
    if (!reopened || ::fstat(fd, &output) != 0 || ::fstat(reopened.Get(), &terminal) != 0 || output.st_rdev != terminal.st_rdev) {
      return report;
    }
    input = reopened.Get();
  }

  const QuietTerminal quiet(input);
  if (!quiet.Changed()) return report;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  AnswerFilter filter;
  std::string others;
  // One round: its queries written, its answers read up to its device attributes' (true), or
  // until the deadline (false). Each round's answers are read afresh into `into`.
  auto round = [&](std::string_view queries, TerminalReport& into) {
    if (posix::WriteAll(fd, queries, posix::WhenFull::Wait).error != 0) return false;
    std::string answers;
    char buffer[512];
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd in{input, POLLIN, 0};
      const int ready = ::poll(&in, 1, static_cast<int>(left.count()) + 1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (in.revents & POLLIN) == 0) return false;
      const ssize_t got = ::read(input, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) return false;
      others += filter.Take(std::string_view(buffer, static_cast<std::size_t>(got)), std::chrono::steady_clock::now(), &answers);
      into = TerminalReport{};
      if (ReadAnswers(answers, into)) return true;
    }
  };
  bool complete = round(detectionQueries, report);
  if (const std::string_view following = complete ? FollowingQueries(report) : std::string_view{}; !following.empty()) {
    TerminalReport sixel;
    complete = round(following, sixel);
    report.colourRegisters = sixel.colourRegisters;
    report.largestSixel = sixel.largestSixel;
  }
  report.asked = true;
  report.answered = complete;
  report.otherInput = others + filter.TakeHeld();
  return report;
}

std::string_view FollowingQueries(const TerminalReport& report) {
  if (!report.answered || !report.sixel || report.colourRegisters || report.largestSixel) return {};
  return sixelQueries;
}

TerminalGraphics ChooseGraphics(TerminalGraphics wanted, const TerminalReport& report, bool pixelSizeKnown) {
  if (wanted != TerminalGraphics::automatic) return wanted;
  if (!report.answered || !pixelSizeKnown) return TerminalGraphics::blocks;
  if (report.sixel) return TerminalGraphics::sixel;
  if (report.kitty) return TerminalGraphics::kitty;
  return TerminalGraphics::blocks;
}

ColourDepth ColoursFromEnvironment(std::string_view colorTerm, std::string_view term) {
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColourDepth::Direct;
  if (term.find("256color") != std::string_view::npos) return ColourDepth::Palette256;
  if (term == "linux") return ColourDepth::Palette16;
  return ColourDepth::Direct;
}

std::optional<std::string> NonUtf8Codeset() {
  const char* const locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr) return std::nullopt;  // a locale that is not installed: the C locale
  const std::string name = locale;  // setlocale's own buffer, which the next call reuses
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");  // nothing else of the program depends on it
  if (name == "C" || name == "POSIX" || codeset == "UTF-8") return std::nullopt;
  return codeset;
}

}  // namespace host::terminal
