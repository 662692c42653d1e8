// The player's keys: the machine's own controls, as an emulator has them, never the PC's; and the
// one table of the characters that mean them, which every front end reads its keys through.
#pragma once

#include <array>
#include <optional>

namespace host {

enum class PlayerKey {
  Pause,        // Space (the window's Pause key too): the PC's time stands still, or goes on
  StepForward,  // . : the next refresh, then hold there
  StepBack,     // , : the refresh before, by running the program again to it
  Faster,       // + : the processor's speed up a step
  Slower,       // - : down a step
  SeekBack,     // Left: 5 s back in the show's virtual time
  SeekForward,  // Right: 5 s on
  SeekStart,    // Home: the start
  Quit,         // Esc or q: at once, 255 during the show, the show's own code after it
  Help,         // ? or F1: the keys on the screen
  PreviousChapter,  // PgUp: the first refresh of the chapter before (or of this one, when past it)
  NextChapter,      // PgDn: the first refresh of the next chapter
  NextScale,        // c: the next scale the driver draws with (nearest, sharp, crt)
};

// A held key repeats a step, a seek or a speed change, never one of these.
constexpr bool Toggles(PlayerKey key) {
  return key == PlayerKey::Pause || key == PlayerKey::Help || key == PlayerKey::Quit || key == PlayerKey::NextScale;
}

struct CharacterKey {
  char character;
  PlayerKey key;
};

// The characters the player takes, whichever front end read them. Where a keyboard needs Shift
// for one, its unshifted partner counts too (= for +, / for ?), so that the window, which sees the
// layout's unshifted character, and a terminal or a page, which see the shifted one, agree.
inline constexpr std::array characterKeys = {
    CharacterKey{' ', PlayerKey::Pause},       CharacterKey{'.', PlayerKey::StepForward},
    CharacterKey{',', PlayerKey::StepBack},    CharacterKey{'+', PlayerKey::Faster},
    CharacterKey{'=', PlayerKey::Faster},      CharacterKey{'-', PlayerKey::Slower},
    CharacterKey{'q', PlayerKey::Quit},        CharacterKey{'Q', PlayerKey::Quit},
    CharacterKey{'?', PlayerKey::Help},        CharacterKey{'/', PlayerKey::Help},
    CharacterKey{'c', PlayerKey::NextScale},   CharacterKey{'C', PlayerKey::NextScale},
};

// The player's key for a typed character, or nothing (the character is the PC's).
constexpr std::optional<PlayerKey> PlayerKeyOf(char32_t character) {
  for (const CharacterKey& entry : characterKeys) {
    if (static_cast<char32_t>(static_cast<unsigned char>(entry.character)) == character) return entry.key;
  }
  return std::nullopt;
}

}  // namespace host
