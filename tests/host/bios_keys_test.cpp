// Host keys as the keyboard BIOS stores them, and the keys that are Ctrl-Break.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <ostream>

#include "host/window/bios_keys.h"

namespace {

using host::KeyModifiers;

// Tables of host keys are run through the functions that turn an SDL key and its modifiers into a
// BIOS keystroke, and that recognise Ctrl-Break. The modifier constants feed both groups of
// checks. Each table row becomes one parameterised test, which compares the returned code, or its
// absence, with the row's expected value. Ctrl-Break is checked apart from the table, since it is
// a yes-or-no answer and not a stored code.
constexpr KeyModifiers none{};
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers control{.control = true};
constexpr KeyModifiers alt{.alt = true};
constexpr KeyModifiers capsLock{.capsLock = true};
// Shift and Caps Lock cancel each other for letters: with both set, A must give 0x1E61, the
// lowercase a, just as with neither.
constexpr KeyModifiers shiftCapsLock{.shift = true, .capsLock = true};
constexpr KeyModifiers numLock{.numLock = true};
constexpr KeyModifiers shiftNumLock{.shift = true, .numLock = true};

// The expected word holds the scan code in its high byte and the character in its low byte: 0x1E61
// is scan code 0x1E with 0x61, 'a'. A low byte of zero is still a keystroke, as for F1 at 0x3B00,
// while nullopt means that the key stores nothing.
struct KeyCase {
  const char* name;
  SDL_Scancode key;
  KeyModifiers modifiers;
  std::optional<uint16_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class BiosKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BiosKeyTable, IsScanCodeAndAscii) {
  const KeyCase& c = GetParam();
  // Both sides are optionals, so a key that should store nothing fails if it gives a code, even
  // 0x0000.
  EXPECT_EQ(host::BiosKeyCode(c.key, c.modifiers), c.expected);
}

// The rows cover the places where a modifier changes more than the character. F1 moves from scan
// code 0x3B to 0x54 with Shift and 0x68 with Alt, and Alt+0 gives 0x81 instead of 0x0B. Shift
// reverses Num Lock on the keypad, so Keypad 7 with both gives Home, 0x4700, and not '7', 0x4737.
// Row names become parts of test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    UsKeyboard, BiosKeyTable,
    ::testing::Values(KeyCase{"a", SDL_SCANCODE_A, none, 0x1E61}, KeyCase{"ShiftA", SDL_SCANCODE_A, shift, 0x1E41},
                      KeyCase{"CapsA", SDL_SCANCODE_A, capsLock, 0x1E41},
                      KeyCase{"ShiftCapsA", SDL_SCANCODE_A, shiftCapsLock, 0x1E61},
                      KeyCase{"CtrlA", SDL_SCANCODE_A, control, 0x1E01}, KeyCase{"AltA", SDL_SCANCODE_A, alt, 0x1E00},
                      KeyCase{"z", SDL_SCANCODE_Z, none, 0x2C7A}, KeyCase{"m", SDL_SCANCODE_M, none, 0x326D},
                      KeyCase{"Digit1", SDL_SCANCODE_1, none, 0x0231}, KeyCase{"Bang", SDL_SCANCODE_1, shift, 0x0221},
                      KeyCase{"CapsDigitStaysDigit", SDL_SCANCODE_1, capsLock, 0x0231},
                      KeyCase{"Digit0", SDL_SCANCODE_0, none, 0x0B30}, KeyCase{"Alt0", SDL_SCANCODE_0, alt, 0x8100},
                      KeyCase{"Ctrl2IsNul", SDL_SCANCODE_2, control, 0x0300},
                      KeyCase{"Ctrl1IsNothing", SDL_SCANCODE_1, control, std::nullopt},
                      KeyCase{"Enter", SDL_SCANCODE_RETURN, none, 0x1C0D},
                      KeyCase{"CtrlEnter", SDL_SCANCODE_RETURN, control, 0x1C0A},
                      KeyCase{"Escape", SDL_SCANCODE_ESCAPE, none, 0x011B},
                      KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, none, 0x0E08},
                      KeyCase{"Tab", SDL_SCANCODE_TAB, none, 0x0F09}, KeyCase{"ShiftTab", SDL_SCANCODE_TAB, shift, 0x0F00},
                      KeyCase{"Space", SDL_SCANCODE_SPACE, none, 0x3920},
                      KeyCase{"Grave", SDL_SCANCODE_GRAVE, none, 0x2960},
                      KeyCase{"Question", SDL_SCANCODE_SLASH, shift, 0x353F},
                      KeyCase{"CtrlBackslash", SDL_SCANCODE_BACKSLASH, control, 0x2B1C},
                      KeyCase{"F1", SDL_SCANCODE_F1, none, 0x3B00}, KeyCase{"F10", SDL_SCANCODE_F10, none, 0x4400},
                      KeyCase{"ShiftF1", SDL_SCANCODE_F1, shift, 0x5400},
                      KeyCase{"CtrlF10", SDL_SCANCODE_F10, control, 0x6700},
                      KeyCase{"AltF1", SDL_SCANCODE_F1, alt, 0x6800},
                      KeyCase{"Up", SDL_SCANCODE_UP, none, 0x4800}, KeyCase{"Left", SDL_SCANCODE_LEFT, none, 0x4B00},
                      KeyCase{"CtrlLeft", SDL_SCANCODE_LEFT, control, 0x7300},
                      KeyCase{"Home", SDL_SCANCODE_HOME, none, 0x4700},
                      KeyCase{"Delete", SDL_SCANCODE_DELETE, none, 0x5300},
                      KeyCase{"Keypad7NumLock", SDL_SCANCODE_KP_7, numLock, 0x4737},
                      KeyCase{"Keypad7Home", SDL_SCANCODE_KP_7, none, 0x4700},
                      KeyCase{"Keypad7ShiftNumLock", SDL_SCANCODE_KP_7, shiftNumLock, 0x4700},
                      KeyCase{"Keypad5WithoutNumLock", SDL_SCANCODE_KP_5, none, std::nullopt},
                      KeyCase{"KeypadPlus", SDL_SCANCODE_KP_PLUS, none, 0x4E2B},
                      KeyCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, none, 0x1C0D},
                      KeyCase{"ShiftAlone", SDL_SCANCODE_LSHIFT, shift, std::nullopt},
                      KeyCase{"CapsLockAlone", SDL_SCANCODE_CAPSLOCK, none, std::nullopt},
                      KeyCase{"Pause", SDL_SCANCODE_PAUSE, none, std::nullopt},
                      KeyCase{"F11IsEnhancedOnly", SDL_SCANCODE_F11, none, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& instance) { return std::string(instance.param.name); });

TEST(CtrlBreak, IsCtrlWithBreakPauseOrC) {
  // Pause stores no keystroke in the table above, so this check is what ties the key to
  // Ctrl-Break.
  EXPECT_TRUE(host::IsCtrlBreak(SDL_SCANCODE_PAUSE, control));
  EXPECT_TRUE(host::IsCtrlBreak(SDL_SCANCODE_C, control));
  // An added Shift must not stop Ctrl+C from counting; a comparison for exactly Control would fail
  // here.
  EXPECT_TRUE(host::IsCtrlBreak(SDL_SCANCODE_C, KeyModifiers{.shift = true, .control = true}));
  EXPECT_FALSE(host::IsCtrlBreak(SDL_SCANCODE_C, none));
  EXPECT_FALSE(host::IsCtrlBreak(SDL_SCANCODE_PAUSE, none));
  // Control alone is not enough: another letter held with it stays an ordinary control key.
  EXPECT_FALSE(host::IsCtrlBreak(SDL_SCANCODE_D, control));
}

}  // namespace
