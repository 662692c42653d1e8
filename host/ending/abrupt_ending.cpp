// The abrupt ending: fixed tables a signal handler can read, and the handlers themselves.
#include "host/ending/abrupt_ending.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/posix/write_all.h"

namespace host::ending {

namespace {

// A slot is free, taken (being filled by the program) or set (complete: the handler may use it).
enum SlotState : int { slotFree = 0, slotTaken = 1, slotSet = 2 };

constexpr int nameSlots = 8;
char names[nameSlots][PATH_MAX];
volatile std::sig_atomic_t nameStates[nameSlots];

constexpr int childSlots = 4;
volatile pid_t children[childSlots];
volatile std::sig_atomic_t childStates[childSlots];

int TakeSlot(volatile std::sig_atomic_t* states, int count, const char* what) {
  for (int slot = 0; slot < count; ++slot) {
    if (states[slot] == slotFree) {
      states[slot] = slotTaken;
      return slot;
    }
  }
  throw std::length_error(std::string("more ") + what + " at once than an abrupt ending can undo");
}

// The rest of the ending is the table's: the signal's default course.
void OnFatalSignal(int signalNumber) {
  UndoUnfinished();
  if (signalNumber == SIGINT) ::_exit(255);
}

}  // namespace

void HalfWrittenName::Set(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) throw std::length_error("the file name " + text + " is too long to be undone");
  if (slot_ < 0) {
    slot_ = TakeSlot(nameStates, nameSlots, "files being written");
  } else {
    nameStates[slot_] = slotTaken;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(names[slot_], text.c_str(), text.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before it is used
  nameStates[slot_] = slotSet;
}

void HalfWrittenName::Clear() {
  if (slot_ < 0) return;
  nameStates[slot_] = slotFree;
  slot_ = -1;
}

void ChildToStop::Set(pid_t pid) {
  if (slot_ < 0) slot_ = TakeSlot(childStates, childSlots, "child processes");
  childStates[slot_] = slotTaken;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  children[slot_] = pid;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  childStates[slot_] = slotSet;
}

void ChildToStop::Clear() {
  if (slot_ < 0) return;
  childStates[slot_] = slotFree;
  slot_ = -1;
}

void UndoUnfinished() {
  for (int slot = 0; slot < nameSlots; ++slot) {
    if (nameStates[slot] == slotSet) ::unlink(names[slot]);
  }
  for (int slot = 0; slot < childSlots; ++slot) {
    if (childStates[slot] == slotSet) ::kill(children[slot], SIGKILL);
  }
}

FatalSignals::FatalSignals() : claim_(posix::fatalSignals, posix::SignalUse::Undo, OnFatalSignal) {}

void EndAbruptly(const char* line, int exitCode) {
  // Nothing else ends meanwhile: the files are removed once, the line written once.
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : posix::fatalSignals) sigaddset(&set, signalNumber);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  posix::WriteAll(STDERR_FILENO, line, std::strlen(line), posix::WhenFull::Return);
  UndoUnfinished();
  ::_exit(exitCode);
}

}  // namespace host::ending
