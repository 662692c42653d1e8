// The window's icon: where the installed program's icon is set on the window once it exists.
#pragma once

struct SDL_Window;

namespace host::window_module {

// Until the program ships an icon of its own, the window keeps the window manager's default;
// the installed icon is set here, so that the window and the desktop show the same one.
inline void SetWindowIcon(SDL_Window*) {}

}  // namespace host::window_module
