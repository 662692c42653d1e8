// Physical keys for the ones that have no character (Space, the arrows, Home, PgUp, PgDn, Esc, Pause, F1, the
// keypad's signs), the layout's characters for the rest.
#include "host/window/window_player_keys.h"

#include "host/window_api/window_module_api.h"

namespace host {

std::optional<PlayerKey> WindowPlayerKey(int key, int32_t character, KeyModifiers modifiers) {
  if (modifiers.control || modifiers.alt) return std::nullopt;
  switch (key) {
    case INTRO_WINDOW_KEY_SPACE:
    case INTRO_WINDOW_KEY_PAUSE:
      return PlayerKey::Pause;
    case INTRO_WINDOW_KEY_LEFT:
      return PlayerKey::SeekBack;
    case INTRO_WINDOW_KEY_RIGHT:
      return PlayerKey::SeekForward;
    case INTRO_WINDOW_KEY_HOME:
      return PlayerKey::SeekStart;
    case INTRO_WINDOW_KEY_PAGE_UP:
      return PlayerKey::PreviousChapter;
    case INTRO_WINDOW_KEY_PAGE_DOWN:
      return PlayerKey::NextChapter;
    case INTRO_WINDOW_KEY_ESCAPE:
      return PlayerKey::Quit;
    case INTRO_WINDOW_KEY_F1:
      return PlayerKey::Help;
    case INTRO_WINDOW_KEY_KP_PLUS:
      return PlayerKey::Faster;
    case INTRO_WINDOW_KEY_KP_MINUS:
      return PlayerKey::Slower;
    default:
      break;
  }
  // The layout's characters, through the table every front end shares.
  return character > 0 ? PlayerKeyOf(static_cast<char32_t>(character)) : std::nullopt;
}

}  // namespace host
