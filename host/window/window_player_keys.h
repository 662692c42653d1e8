// The window's keys that belong to the player: which key press is which of its commands.
#pragma once

#include <cstdint>
#include <optional>

#include "host/player/player_key.h"
#include "host/window/bios_keys.h"

namespace host {

// `key` is the physical key (a USB HID usage number), `character` the layout's unshifted
// character for it (0 when none), so that + and ? follow the keyboard's layout. Nothing for a
// key the player does not take (it goes to the PC), or one held with Ctrl or Alt.
std::optional<PlayerKey> WindowPlayerKey(int key, int32_t character, KeyModifiers modifiers);

}  // namespace host
