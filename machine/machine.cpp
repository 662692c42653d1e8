// The virtual PC: one program run, the clock and its refresh hand-over, the heap, DOS services.
#include "machine/machine.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace machine {

namespace {

// Fresh heap memory is not zero on a real PC; a pattern makes a missing fill show.
constexpr uint8_t uninitialisedHeapByte = 0xA5;

constexpr std::align_val_t heapBlockAlignment{64};

}  // namespace

Host& DefaultHost() {
  static Host host;
  return host;
}

Machine::Machine(Settings settings, std::vector<FrontEnd*> frontEnds, Host& host)
    : settings_(settings), frontEnds_(std::move(frontEnds)), host_(host), freeMemory_(settings.freeMemory) {
  vga_.SetMode(settings_.startMode);
  keyboard_.SetHostInput([this] { return host_.PendingKey(); });
}

int Machine::Run(void (*program)()) {
  if (ran_) throw std::logic_error("a machine runs its program once");
  ran_ = true;
  // A press from before the run is not this run's; the host may hand it on (PressedBeforeRun).
  pressedBeforeRun_ = Keyboard::TakeBreak();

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

platform::TimeOfDay Machine::TimeOfDay() const { return settings_.fixedTime ? *settings_.fixedTime : host_.LocalTime(); }

void Machine::ConsoleWrite(std::string_view text) {
  vga_.Text().Write(text);
  host_.EchoConsole(text);
}

void Machine::WriteStandardOutput(std::string_view text) { host_.WriteStandardOutput(text); }

}  // namespace machine
