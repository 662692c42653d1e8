// The US-layout key table of a PC keyboard BIOS: scan code set 1 and ASCII, per shift state.
#include "host/window/bios_keys.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace host {

namespace {

// One physical key's four BIOS words; 0 where that shift state stores nothing.
struct KeyRow {
  // BiosKeyCode takes the first row whose key matches, so a key may have only one row: a second
  // one for the same key would never be reached.
  SDL_Scancode key;
  // Each word is a scan code in the high byte and ASCII in the low one. Since 0 means nothing
  // stored, a key without a character still needs its scan code here: Word(0x48) is 0x4800, not 0.
  uint16_t normal, shifted, control, alternate;
  // Rows left at None ignore both locks, so with Caps Lock on the 1 key still gives '1' and not
  // '!'.
  enum Lock { None, Caps, Num } lock = None;  // the lock that swaps normal and shifted
};

// The character goes through uint8_t first: a negative char would otherwise be sign-extended and
// overwrite the scan code with ones. Word(0x1E, 'a') is 0x1E61.
constexpr uint16_t Word(uint8_t scan, char ascii = 0) {
  return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(ascii));
}

// `lower` must be 'a' to 'z', since the other characters are worked out from its distance to 'a'.
// Ctrl gives 1 to 26 and Alt the scan code alone: for 'c' with scan 0x2E the four words are
// 0x2E63, 0x2E43, 0x2E03 and 0x2E00.
constexpr KeyRow Letter(SDL_Scancode key, uint8_t scan, char lower) {
  return KeyRow{key, Word(scan, lower), Word(scan, static_cast<char>(lower - 'a' + 'A')),
                Word(scan, static_cast<char>(lower - 'a' + 1)), Word(scan), KeyRow::Caps};
}

// Each shift state has its own run of ten scan codes, with no ASCII: F1 gives 0x3B, 0x54, 0x5E and
// 0x68, F10 gives 0x44, 0x5D, 0x67 and 0x71. The shifted, control and alternate runs adjoin, so a
// number of 11 would give shifted F11 the code of Ctrl+F1, 0x5E.
constexpr KeyRow FunctionKey(SDL_Scancode key, uint8_t number) {  // F1 to F10
  return KeyRow{key, Word(static_cast<uint8_t>(0x3A + number)), Word(static_cast<uint8_t>(0x53 + number)),
                Word(static_cast<uint8_t>(0x5D + number)), Word(static_cast<uint8_t>(0x67 + number))};
}

// The unshifted word is the cursor key, the shifted one the digit, and Num Lock swaps them: keypad
// 7 is 0x4700 without the lock and 0x4737 with it. Scan 0x4C, the 5 in the middle, has no cursor
// meaning and stores nothing unshifted. Alt stores nothing for these keys.
constexpr KeyRow KeypadKey(SDL_Scancode key, uint8_t scan, char digit, uint16_t control) {
  return KeyRow{key, scan == 0x4C ? uint16_t{0} : Word(scan), Word(scan, digit), control, 0, KeyRow::Num};
}

// The array's size and type are deduced, so a new row needs no count changed, but each entry has
// to be a KeyRow. The separate cursor keys share the keypad's scan codes yet have no lock, so Num
// Lock never turns them into digits.
constexpr std::array keyTable = {
    Letter(SDL_SCANCODE_A, 0x1E, 'a'), Letter(SDL_SCANCODE_B, 0x30, 'b'), Letter(SDL_SCANCODE_C, 0x2E, 'c'),
    Letter(SDL_SCANCODE_D, 0x20, 'd'), Letter(SDL_SCANCODE_E, 0x12, 'e'), Letter(SDL_SCANCODE_F, 0x21, 'f'),
    Letter(SDL_SCANCODE_G, 0x22, 'g'), Letter(SDL_SCANCODE_H, 0x23, 'h'), Letter(SDL_SCANCODE_I, 0x17, 'i'),
    Letter(SDL_SCANCODE_J, 0x24, 'j'), Letter(SDL_SCANCODE_K, 0x25, 'k'), Letter(SDL_SCANCODE_L, 0x26, 'l'),
    Letter(SDL_SCANCODE_M, 0x32, 'm'), Letter(SDL_SCANCODE_N, 0x31, 'n'), Letter(SDL_SCANCODE_O, 0x18, 'o'),
    Letter(SDL_SCANCODE_P, 0x19, 'p'), Letter(SDL_SCANCODE_Q, 0x10, 'q'), Letter(SDL_SCANCODE_R, 0x13, 'r'),
    Letter(SDL_SCANCODE_S, 0x1F, 's'), Letter(SDL_SCANCODE_T, 0x14, 't'), Letter(SDL_SCANCODE_U, 0x16, 'u'),
    Letter(SDL_SCANCODE_V, 0x2F, 'v'), Letter(SDL_SCANCODE_W, 0x11, 'w'), Letter(SDL_SCANCODE_X, 0x2D, 'x'),
    Letter(SDL_SCANCODE_Y, 0x15, 'y'), Letter(SDL_SCANCODE_Z, 0x2C, 'z'),

    KeyRow{SDL_SCANCODE_1, Word(0x02, '1'), Word(0x02, '!'), 0, Word(0x78)},
    KeyRow{SDL_SCANCODE_2, Word(0x03, '2'), Word(0x03, '@'), Word(0x03), Word(0x79)},
    KeyRow{SDL_SCANCODE_3, Word(0x04, '3'), Word(0x04, '#'), 0, Word(0x7A)},
    KeyRow{SDL_SCANCODE_4, Word(0x05, '4'), Word(0x05, '$'), 0, Word(0x7B)},
    KeyRow{SDL_SCANCODE_5, Word(0x06, '5'), Word(0x06, '%'), 0, Word(0x7C)},
    KeyRow{SDL_SCANCODE_6, Word(0x07, '6'), Word(0x07, '^'), Word(0x07, 0x1E), Word(0x7D)},
    KeyRow{SDL_SCANCODE_7, Word(0x08, '7'), Word(0x08, '&'), 0, Word(0x7E)},
    KeyRow{SDL_SCANCODE_8, Word(0x09, '8'), Word(0x09, '*'), 0, Word(0x7F)},
    KeyRow{SDL_SCANCODE_9, Word(0x0A, '9'), Word(0x0A, '('), 0, Word(0x80)},
    KeyRow{SDL_SCANCODE_0, Word(0x0B, '0'), Word(0x0B, ')'), 0, Word(0x81)},
    KeyRow{SDL_SCANCODE_MINUS, Word(0x0C, '-'), Word(0x0C, '_'), Word(0x0C, 0x1F), Word(0x82)},
    KeyRow{SDL_SCANCODE_EQUALS, Word(0x0D, '='), Word(0x0D, '+'), 0, Word(0x83)},

    KeyRow{SDL_SCANCODE_ESCAPE, Word(0x01, 0x1B), Word(0x01, 0x1B), Word(0x01, 0x1B), 0},
    KeyRow{SDL_SCANCODE_BACKSPACE, Word(0x0E, 0x08), Word(0x0E, 0x08), Word(0x0E, 0x7F), 0},
    KeyRow{SDL_SCANCODE_TAB, Word(0x0F, 0x09), Word(0x0F), 0, 0},
    KeyRow{SDL_SCANCODE_RETURN, Word(0x1C, 0x0D), Word(0x1C, 0x0D), Word(0x1C, 0x0A), 0},
    KeyRow{SDL_SCANCODE_SPACE, Word(0x39, ' '), Word(0x39, ' '), Word(0x39, ' '), Word(0x39, ' ')},
    KeyRow{SDL_SCANCODE_LEFTBRACKET, Word(0x1A, '['), Word(0x1A, '{'), Word(0x1A, 0x1B), 0},
    KeyRow{SDL_SCANCODE_RIGHTBRACKET, Word(0x1B, ']'), Word(0x1B, '}'), Word(0x1B, 0x1D), 0},
    KeyRow{SDL_SCANCODE_BACKSLASH, Word(0x2B, '\\'), Word(0x2B, '|'), Word(0x2B, 0x1C), 0},
    KeyRow{SDL_SCANCODE_SEMICOLON, Word(0x27, ';'), Word(0x27, ':'), 0, 0},
    KeyRow{SDL_SCANCODE_APOSTROPHE, Word(0x28, '\''), Word(0x28, '"'), 0, 0},
    KeyRow{SDL_SCANCODE_GRAVE, Word(0x29, '`'), Word(0x29, '~'), 0, 0},
    KeyRow{SDL_SCANCODE_COMMA, Word(0x33, ','), Word(0x33, '<'), 0, 0},
    KeyRow{SDL_SCANCODE_PERIOD, Word(0x34, '.'), Word(0x34, '>'), 0, 0},
    KeyRow{SDL_SCANCODE_SLASH, Word(0x35, '/'), Word(0x35, '?'), 0, 0},
    KeyRow{SDL_SCANCODE_NONUSBACKSLASH, Word(0x56, '\\'), Word(0x56, '|'), 0, 0},

    FunctionKey(SDL_SCANCODE_F1, 1), FunctionKey(SDL_SCANCODE_F2, 2), FunctionKey(SDL_SCANCODE_F3, 3),
    FunctionKey(SDL_SCANCODE_F4, 4), FunctionKey(SDL_SCANCODE_F5, 5), FunctionKey(SDL_SCANCODE_F6, 6),
    FunctionKey(SDL_SCANCODE_F7, 7), FunctionKey(SDL_SCANCODE_F8, 8), FunctionKey(SDL_SCANCODE_F9, 9),
    FunctionKey(SDL_SCANCODE_F10, 10),

    KeyRow{SDL_SCANCODE_INSERT, Word(0x52), Word(0x52), 0, 0},
    KeyRow{SDL_SCANCODE_DELETE, Word(0x53), Word(0x53), 0, 0},
    KeyRow{SDL_SCANCODE_HOME, Word(0x47), Word(0x47), Word(0x77), 0},
    KeyRow{SDL_SCANCODE_END, Word(0x4F), Word(0x4F), Word(0x75), 0},
    KeyRow{SDL_SCANCODE_PAGEUP, Word(0x49), Word(0x49), Word(0x84), 0},
    KeyRow{SDL_SCANCODE_PAGEDOWN, Word(0x51), Word(0x51), Word(0x76), 0},
    KeyRow{SDL_SCANCODE_UP, Word(0x48), Word(0x48), 0, 0},
    KeyRow{SDL_SCANCODE_DOWN, Word(0x50), Word(0x50), 0, 0},
    KeyRow{SDL_SCANCODE_LEFT, Word(0x4B), Word(0x4B), Word(0x73), 0},
    KeyRow{SDL_SCANCODE_RIGHT, Word(0x4D), Word(0x4D), Word(0x74), 0},

    KeypadKey(SDL_SCANCODE_KP_7, 0x47, '7', Word(0x77)), KeypadKey(SDL_SCANCODE_KP_8, 0x48, '8', 0),
    KeypadKey(SDL_SCANCODE_KP_9, 0x49, '9', Word(0x84)), KeypadKey(SDL_SCANCODE_KP_4, 0x4B, '4', Word(0x73)),
    KeypadKey(SDL_SCANCODE_KP_5, 0x4C, '5', 0),          KeypadKey(SDL_SCANCODE_KP_6, 0x4D, '6', Word(0x74)),
    KeypadKey(SDL_SCANCODE_KP_1, 0x4F, '1', Word(0x75)), KeypadKey(SDL_SCANCODE_KP_2, 0x50, '2', 0),
    KeypadKey(SDL_SCANCODE_KP_3, 0x51, '3', Word(0x76)), KeypadKey(SDL_SCANCODE_KP_0, 0x52, '0', 0),
    KeypadKey(SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0),
    KeyRow{SDL_SCANCODE_KP_DIVIDE, Word(0x35, '/'), Word(0x35, '/'), 0, 0},
    KeyRow{SDL_SCANCODE_KP_MULTIPLY, Word(0x37, '*'), Word(0x37, '*'), 0, 0},
    KeyRow{SDL_SCANCODE_KP_MINUS, Word(0x4A, '-'), Word(0x4A, '-'), 0, 0},
    KeyRow{SDL_SCANCODE_KP_PLUS, Word(0x4E, '+'), Word(0x4E, '+'), 0, 0},
    KeyRow{SDL_SCANCODE_KP_ENTER, Word(0x1C, 0x0D), Word(0x1C, 0x0D), Word(0x1C, 0x0A), 0},
};

}  // namespace

// Shift and Alt are not looked at, so Ctrl+Alt+C counts too. BiosKeyCode knows nothing of this and
// gives 0x2E03 for Ctrl+C, so a caller that wants the break must ask here first.
bool IsCtrlBreak(int key, KeyModifiers modifiers) {
  return modifiers.control && (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_C);
}

std::optional<uint16_t> BiosKeyCode(int key, KeyModifiers modifiers) {
  for (const KeyRow& row : keyTable) {
    if (row.key != key) continue;
    bool shifted = modifiers.shift;
    // A lock inverts Shift instead of forcing it: with Caps Lock on, A alone gives 0x1E41 and
    // Shift+A gives 0x1E61 again.
    if (row.lock == KeyRow::Caps && modifiers.capsLock) shifted = !shifted;
    if (row.lock == KeyRow::Num && modifiers.numLock) shifted = !shifted;
    // Alt wins over Ctrl and Ctrl over Shift, so Ctrl+Alt+A gives Alt's 0x1E00. Shift and the
    // locks matter only when neither is held.
    const uint16_t word = modifiers.alt       ? row.alternate
                          : modifiers.control ? row.control
                          : shifted           ? row.shifted
                                              : row.normal;
    // The key is known but stores nothing in this state, as with Ctrl+1; passing the 0 on would
    // look like a real key press.
    if (word == 0) return std::nullopt;
    return word;
  }
  // No row at all: the modifiers, the locks, Pause and F11 end here.
  return std::nullopt;
}

}  // namespace host
