// The window's icon: the program's own, handed over in the window's settings, set on the window
// once it exists.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace host::window_module {

// Sets `width` x `height` 0xAARRGGBB words, rows from the top, as the window's icon (SDL keeps a
// copy). Without an icon (`words` NULL or a size not above 0) nothing is set, and a window system
// that takes no icon is no failure: the window keeps the window manager's default.
void SetWindowIcon(SDL_Window* window, const uint32_t* words, int width, int height);

}  // namespace host::window_module
