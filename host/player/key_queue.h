// The one queue every front end reads its keys into: the player takes its own, and passes the
// rest on to the PC's keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "host/player/player_key.h"

namespace host {

// One thing a front end read, in the order it came.
struct HostKey {
  enum class Kind : uint8_t {
    Key,        // a key press: the player's, the PC's, or both (Esc), as the fields say
    CtrlBreak,  // Ctrl+Break (Ctrl+Pause, Ctrl+C in the window or the page)
    Close,      // the window's close button: the power cut during the show, the end after it
    Seek,       // a place chosen on a seek bar: the show run again to refresh `seekTo`
  };
  // Every field but the kind may be left off.
  HostKey(Kind what = Kind::Key, std::optional<PlayerKey> playerKey = std::nullopt,
          std::optional<uint16_t> biosKey = std::nullopt, bool held = false, uint64_t refresh = 0)
      : kind(what), player(playerKey), bios(biosKey), repeated(held), seekTo(refresh) {}

  Kind kind;
  std::optional<PlayerKey> player;  // what the player makes of it; nothing: not the player's
  std::optional<uint16_t> bios;     // (scan code << 8) | character, as the PC's keyboard BIOS stores it
  bool repeated;                    // the key held down, repeating
  uint64_t seekTo;                  // Kind::Seek: the refresh asked for
};

class KeyQueue {
 public:
  void Push(const HostKey& key) { keys_.push_back(key); }
  std::optional<HostKey> Take() {
    if (keys_.empty()) return std::nullopt;
    HostKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }

 private:
  std::deque<HostKey> keys_;
};

}  // namespace host
