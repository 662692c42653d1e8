// The keyboard: the BIOS type-ahead buffer and the Ctrl-Break line.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>

namespace machine {

class Keyboard {
 public:
  static constexpr int bufferCapacity = 15;  // the BIOS buffer holds 15 keys; more are dropped

  // A key typed on the host: (scan code << 8) | character. Dropped when the buffer is full.
  void Type(uint16_t key);

  // Ctrl-Break. Safe to call from a signal handler: it only raises a flag.
  static void PressBreak() {
    breakLine = 1;
    breakNotice = 1;
  }
  // Takes the raised flag, if any; the machine then runs interrupt 1Bh. Asked before every
  // platform call, so it stays inline.
  static bool TakeBreak() {
    if (breakLine == 0) return false;
    breakLine = 0;
    return true;
  }

  // Whether Ctrl-Break was pressed since the last call, for the host to say so: the machine's own
  // taking of the press leaves this flag alone.
  static bool TakeBreakNotice() {
    if (breakNotice == 0) return false;
    breakNotice = 0;
    return true;
  }

  // Interrupt 16h: function 01h and 00h (00h on an empty buffer returns 0 rather than waiting).
  bool KeyAvailable();
  uint16_t ReadKey();
  int Count() const { return count_; }

  // Where host keys wait that have not reached the BIOS buffer yet (a terminal's input queue):
  // asked for one key whenever the buffer is looked at and found empty.
  void SetHostInput(std::function<std::optional<uint16_t>()> source) { hostInput_ = std::move(source); }

 private:
  static volatile std::sig_atomic_t breakLine;
  static volatile std::sig_atomic_t breakNotice;
  std::array<uint16_t, bufferCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  std::function<std::optional<uint16_t>()> hostInput_;
};

}  // namespace machine
