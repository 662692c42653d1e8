// The virtual PC: one program run, the clock and its refresh hand-over, the heap, DOS services.
#include "machine/machine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <new>

#include <stdexcept>

namespace machine {

namespace {

// Fresh heap memory is not zero on a real PC; a pattern makes a missing fill show.
constexpr uint8_t uninitialisedHeapByte = 0xA5;

constexpr std::align_val_t heapBlockAlignment{64};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

// The controlling terminal, where console text is mirrored and where typed keys wait.
struct Machine::TerminalMirror {
  int fd = -1;
  TerminalMirror() { fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }
  ~TerminalMirror() {
    if (fd >= 0) ::close(fd);
  }
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  std::optional<uint16_t> PendingKey() const {
    int waiting = 0;
    if (fd < 0 || ::tcgetpgrp(fd) != ::getpgrp()) return std::nullopt;
    if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) return std::nullopt;
    unsigned char c = 0;
    if (::read(fd, &c, 1) != 1) return std::nullopt;
    return static_cast<uint16_t>(c);
  }
};

// SIGINT as Ctrl-Break for the length of a run; the previous disposition comes back afterwards.
struct Machine::InterruptSignal {
  struct sigaction previous {};
  InterruptSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) { Keyboard::PressBreak(); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a sleeping pacer wakes and goes on
    sigaction(SIGINT, &action, &previous);
  }
  ~InterruptSignal() { sigaction(SIGINT, &previous, nullptr); }
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;
};

Machine::Machine(Settings settings, std::vector<FrontEnd*> frontEnds)
    : settings_(settings), frontEnds_(std::move(frontEnds)), freeMemory_(settings.freeMemory) {
  vga_.SetMode(settings_.startMode);
}

Machine::~Machine() = default;

int Machine::Run(void (*program)()) {
  if (ran_) throw std::logic_error("a machine runs its program once");
  ran_ = true;
  if (settings_.mirrorConsoleToTerminal) {
    terminal_ = std::make_unique<TerminalMirror>();
    keyboard_.SetHostInput([this] { return terminal_->PendingKey(); });
  }
  std::optional<InterruptSignal> interruptSignal;
  if (settings_.breakOnInterruptSignal) interruptSignal.emplace();
  Keyboard::TakeBreak();  // a press from before the run belongs to nobody

  struct CurrentMachine {
    explicit CurrentMachine(Machine* machine) { current_ = machine; }
    ~CurrentMachine() { current_ = nullptr; }
  } makeCurrent(this);

  int exitCode = 0;
  try {
    Advance(0);  // refresh 0 starts as the machine is switched on
    program();
    throw std::logic_error("the program returned without ending the process");
  } catch (const ProcessExit& exit) {
    exitCode = exit.exitCode;
  } catch (const ProgramStop& stop) {
    return stop.exitCode;
  }
  for (FrontEnd* frontEnd : frontEnds_) frontEnd->ProgramEnded(vga_, now_, exitCode);
  return exitCode;
}

// The clock stops at each boundary on the way, so that a front end sees the refresh at its own
// moment (a long pause spans several) and a pacing front end sleeps until that moment, not later.
void Machine::Advance(Tick ticks) {
  const Tick end = now_ + ticks;
  while (nextRefresh_ * ticksPerRefresh <= end) {
    const uint64_t refresh = nextRefresh_++;
    now_ = refresh * ticksPerRefresh;
    for (FrontEnd* frontEnd : frontEnds_) frontEnd->Refresh(vga_, refresh, now_);
  }
  now_ = end;
}

void Machine::RunBreakInterrupt() {
  if (breakVector_ == nullptr) return;
  inInterrupt_ = true;
  breakVector_();
  inInterrupt_ = false;
}

uint8_t Machine::ReadPort(uint16_t port) {
  const uint8_t value = port == platform::inputStatus1Port ? Vga::InputStatus1(now_) : 0xFF;
  Advance(portReadTicks);
  return value;
}

void Machine::WritePort(uint16_t port, uint8_t value) {
  if (port == platform::dacWriteIndexPort) vga_.WriteDacIndex(value);
  if (port == platform::dacDataPort) vga_.WriteDacData(value);
}

void Machine::SetMode(uint8_t mode) {
  vga_.SetMode(mode);
  for (FrontEnd* frontEnd : frontEnds_) frontEnd->ModeSet(vga_, now_);
}

void Machine::ScreenWriteStarts() { Advance(settings_.frameTicks); }

void Machine::ScreenWritten() {
  for (FrontEnd* frontEnd : frontEnds_) frontEnd->ScreenWritten(vga_, now_);
}

void Machine::HeapBlockDelete::operator()(uint8_t* block) const { ::operator delete[](block, heapBlockAlignment); }

uint8_t* Machine::Allocate(std::size_t bytes) {
  if (bytes > freeMemory_) return nullptr;
  std::unique_ptr<uint8_t[], HeapBlockDelete> block(new (heapBlockAlignment, std::nothrow) uint8_t[bytes]);
  if (!block) return nullptr;
  std::fill_n(block.get(), bytes, uninitialisedHeapByte);
  freeMemory_ -= bytes;
  heapBlocks_.push_back(std::move(block));
  return heapBlocks_.back().get();
}

void Machine::Release(uint8_t* block, std::size_t bytes) {
  for (auto it = heapBlocks_.begin(); it != heapBlocks_.end(); ++it) {
    if (it->get() == block) {
      heapBlocks_.erase(it);
      freeMemory_ += bytes;
      return;
    }
  }
}

platform::TimeOfDay Machine::TimeOfDay() const {
  if (settings_.fixedTime) return *settings_.fixedTime;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return platform::TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                             static_cast<uint8_t>(local.tm_sec),
                             static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

void Machine::ConsoleWrite(std::string_view text) {
  vga_.Text().Write(text);
  if (terminal_ && terminal_->fd >= 0) WriteAll(terminal_->fd, text);
}

void Machine::WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

}  // namespace machine
