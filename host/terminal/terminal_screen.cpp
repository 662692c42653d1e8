// The terminal's state while the picture is drawn, and the signal handlers that hand it back.
#include "host/terminal/terminal_screen.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "host/host_error.h"
#include "host/posix/write_all.h"
#include "host/terminal/escape_text.h"
#include "host/terminal/terminal_keys.h"

namespace host::terminal {

namespace {

// The alternate screen (saving the cursor and clearing that screen), the cursor hidden,
// automatic margins off so that the last cell of a row never scrolls the screen.
constexpr std::string_view enterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// CAN: it ends an escape sequence that a signal cut short.
constexpr char cancelSequence[] = "\x18";
// Default colours, margins and cursor back, and the user's screen with its cursor.
constexpr char leaveSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// The program's fatal signals (host/posix/fatal_signals.h), and SIGABRT, which an internal failure
// raises: each gives the terminal back before it ends the program.
constexpr std::array<int, std::size(posix::fatalSignals) + 1> endingSignals = [] {
  std::array<int, std::size(posix::fatalSignals) + 1> all{};
  std::copy(std::begin(posix::fatalSignals), std::end(posix::fatalSignals), all.begin());
  all.back() = SIGABRT;
  return all;
}();
// And the terminal's own: a stop, a continue, a new size.
constexpr std::array<int, endingSignals.size() + 3> allHandledSignals = [] {
  std::array<int, endingSignals.size() + 3> all{};
  std::copy(endingSignals.begin(), endingSignals.end(), all.begin());
  all[endingSignals.size()] = SIGTSTP;
  all[endingSignals.size() + 1] = SIGCONT;
  all[endingSignals.size() + 2] = SIGWINCH;
  return all;
}();

// Shared with the signal handlers: plain flags and data written only while those are blocked.
volatile std::sig_atomic_t screenFd = -1;
volatile std::sig_atomic_t inAlternateScreen = 0;
volatile std::sig_atomic_t echoTurnedOff = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t repaintPending = 0;
char pictureRemoval[64];                // SetPictureRemoval's bytes
volatile std::sig_atomic_t pictureRemovalSize = 0;
// A write holding a synchronised frame's start is under way: the frame may be cut short, and is
// ended at the hand-back. Only then: a terminal that knows the mode complains of an end without a start.
volatile std::sig_atomic_t frameMayBeOpen = 0;
termios userModes{};                    // the terminal's modes before the echo was turned off
struct sigaction previousActions[NSIG];  // what SIGTSTP, SIGCONT and SIGWINCH did before
bool installed[NSIG];

// Async-signal-safe: what a full terminal does not take is given up.
void WriteAllNow(int fd, const char* bytes, std::size_t size) { posix::WriteAll(fd, bytes, size, posix::WhenFull::Return); }

// Async-signal-safe: write(2) and tcsetattr(3) only.
void RestoreTerminal() {
  const int fd = screenFd;
  if (fd < 0) return;
  if (inAlternateScreen != 0) {
    WriteAllNow(fd, cancelSequence, sizeof cancelSequence - 1);  // whatever was cut short ends before the removal
    WriteAllNow(fd, pictureRemoval, static_cast<std::size_t>(pictureRemovalSize));
    if (frameMayBeOpen != 0) WriteAllNow(fd, endFrame.data(), endFrame.size());
    frameMayBeOpen = 0;
    WriteAllNow(fd, leaveSequence, sizeof leaveSequence - 1);
    inAlternateScreen = 0;
  }
  if (echoTurnedOff != 0) {
    ::tcsetattr(fd, TCSANOW, &userModes);  // TCSANOW: typed-ahead input stays queued
    echoTurnedOff = 0;
  }
}

void GiveBackOnEnding(int) { RestoreTerminal(); }

void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t justStop;
  sigemptyset(&justStop);
  sigaddset(&justStop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &justStop, nullptr);
  ::raise(SIGTSTP);  // the process stops here, and goes on from here when continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  repaintPending = 1;
  errno = savedErrno;
}

void OnContinue(int) { repaintPending = 1; }
void OnResize(int) { resizePending = 1; }

sigset_t SignalSet(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : signals) sigaddset(&set, signalNumber);
  return set;
}

// Holds the given signals back for the life of the object.
class BlockedSignals {
 public:
  explicit BlockedSignals(std::span<const int> signals) {
    const sigset_t set = SignalSet(signals);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_;
};

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction current {};
  ::sigaction(signalNumber, nullptr, &current);
  // A signal the user chose to ignore (nohup, a job started with it ignored) stays ignored.
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = SignalSet(allHandledSignals);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, &previousActions[signalNumber]);
  installed[signalNumber] = true;
}

}  // namespace

TerminalScreen::TerminalScreen(int fd) : fd_(fd) {
  if (::isatty(fd) != 1) throw host::HostError("the terminal front end needs standard output to be a terminal");
  if (screenFd >= 0) throw host::HostError("the terminal is already in use by another terminal screen");
  BlockedSignals block(allHandledSignals);
  screenFd = fd;
  endings_.emplace(endingSignals, posix::SignalUse::Undo, GiveBackOnEnding);
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  resizePending = 0;
  repaintPending = 0;
}

TerminalScreen::~TerminalScreen() {
  Leave();
  BlockedSignals block(allHandledSignals);
  endings_.reset();
  for (const int signalNumber : allHandledSignals) {
    if (!installed[signalNumber]) continue;
    ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    installed[signalNumber] = false;
  }
  screenFd = -1;
  pictureRemovalSize = 0;
}

TerminalScreen::Size TerminalScreen::Measure() const {
  Size size;
  winsize window{};
  if (::ioctl(fd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return size;
  size.columns = std::min<int>(window.ws_col, largestColumns);
  size.rows = std::min<int>(window.ws_row, largestRows);
  // The pixels of the cells kept, so that a cell keeps its size.
  size.pixelWidth = static_cast<int>(int64_t{window.ws_xpixel} * size.columns / window.ws_col);
  size.pixelHeight = static_cast<int>(int64_t{window.ws_ypixel} * size.rows / window.ws_row);
  // Terminals that know their font report the pixel size; a plausible cell shape is used, else 1 : 2.
  if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
    const int cellWidth = window.ws_xpixel / window.ws_col, cellHeight = window.ws_ypixel / window.ws_row;
    if (cellWidth > 0 && cellHeight >= cellWidth && cellHeight <= 4 * cellWidth) size.cell = {cellWidth, cellHeight};
  }
  return size;
}

void TerminalScreen::Enter() {
  if (inAlternateScreen != 0) return;
  BlockedSignals block(allHandledSignals);
  // The echo is changed only from the foreground: from the background it would stop the process.
  termios modes{};
  if (::tcgetpgrp(fd_) == ::getpgrp() && ::tcgetattr(fd_, &modes) == 0) {
    userModes = modes;
    SetPlayerInputModes(modes);
    if (::tcsetattr(fd_, TCSANOW, &modes) == 0) echoTurnedOff = 1;
  }
  inAlternateScreen = 1;
  Write(enterSequence);
}

void TerminalScreen::Leave() {
  BlockedSignals block(allHandledSignals);
  RestoreTerminal();
}

void TerminalScreen::SetPictureRemoval(std::string_view bytes) {
  BlockedSignals block(allHandledSignals);
  const std::size_t size = std::min(bytes.size(), sizeof pictureRemoval);
  if (size > 0) std::memcpy(pictureRemoval, bytes.data(), size);
  pictureRemovalSize = static_cast<std::sig_atomic_t>(size);
}

bool TerminalScreen::InAlternateScreen() const { return inAlternateScreen != 0; }

bool TerminalScreen::Writable() const {
  pollfd terminal{fd_, POLLOUT, 0};
  return ::poll(&terminal, 1, 0) == 1 && (terminal.revents & POLLOUT) != 0;
}

void TerminalScreen::Write(std::string_view bytes) {
  static constexpr int stop[] = {SIGTSTP};
  BlockedSignals block(stop);
  // Each frame's start and end go in one write: when it is done, no frame is open.
  if (bytes.find(beginFrame) != std::string_view::npos) frameMayBeOpen = 1;
  const int error = posix::WriteAll(fd_, bytes, posix::WhenFull::Wait).error;
  frameMayBeOpen = 0;
  if (error != 0) {
    throw host::HostError(std::string("writing the picture to the terminal: ") + std::strerror(error));
  }
}

bool TerminalScreen::TakeResize() {
  if (resizePending == 0) return false;
  resizePending = 0;
  return true;
}

bool TerminalScreen::TakeRepaint() {
  if (repaintPending == 0) return false;
  repaintPending = 0;
  return true;
}

}  // namespace host::terminal
