// Host key presses as the PC's keyboard sees them: Ctrl-Break, or a BIOS buffer word.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// `key` is the physical key as a USB HID usage number (SDL's scancodes use the same numbers).

// Ctrl+Break, Ctrl+Pause (the same key on a PC keyboard) and, since many keyboards have neither,
// Ctrl+C.
bool IsCtrlBreak(int key, KeyModifiers modifiers);

// The word the keyboard BIOS of a US-layout PC stores for the key, (scan code << 8) | ASCII, as
// interrupt 16h function 00h returns it (so the grey cursor keys read as the keypad's, and keys
// that only the enhanced functions report give nothing). Nothing for keys the BIOS keeps to
// itself (the modifiers, the locks, Pause) or does not know.
std::optional<uint16_t> BiosKeyCode(int key, KeyModifiers modifiers);

}  // namespace host
