// The BIOS type-ahead buffer and the Ctrl-Break line.
#include "machine/keyboard.h"

namespace machine {

// Keys wait in a ring of count_ entries starting at head_, while the break flags are static, so a
// signal handler can raise them without a machine.
volatile std::sig_atomic_t Keyboard::breakLine = 0;
volatile std::sig_atomic_t Keyboard::breakNotice = 0;

void Keyboard::Type(uint16_t key) {
  if (count_ == bufferCapacity) return;
  // With head_ 13 and count_ 4, the key lands in slot 2.
  keys_[static_cast<std::size_t>((head_ + count_) % bufferCapacity)] = key;
  ++count_;
}

bool Keyboard::KeyAvailable() {
  if (count_ == 0 && hostInput_) {
    if (const auto key = hostInput_()) Type(*key);
  }
  return count_ > 0;
}

uint16_t Keyboard::ReadKey() {
  if (!KeyAvailable()) return 0;
  const uint16_t key = keys_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % bufferCapacity;
  --count_;
  return key;
}

}  // namespace machine
