// The VGA: pixel memory, the DAC's port state machine and the retrace timing of Input Status 1.
#include "machine/vga.h"

namespace machine {

Vga::Vga() { text_.Clear(); }

void Vga::SetMode(uint8_t mode) {
  mode_ = static_cast<uint8_t>(mode & 0x7F);
  if ((mode & 0x80) != 0) return;  // bit 7 set: the BIOS keeps the display memory
  if (mode_ == 0x13) {
    pixels_.fill(0);
  } else {
    text_.Clear();
  }
}

void Vga::WriteDacIndex(uint8_t index) {
  dacIndex_ = index;
  dacComponent_ = 0;
}

void Vga::WriteDacData(uint8_t value) {
  dac_[static_cast<std::size_t>(dacIndex_ * 3 + dacComponent_)] = static_cast<uint8_t>(value & 0x3F);
  if (++dacComponent_ == 3) {
    dacComponent_ = 0;
    dacIndex_ = static_cast<uint8_t>(dacIndex_ + 1);
  }
}

}  // namespace machine
