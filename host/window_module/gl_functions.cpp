// The GL functions, looked up by name through SDL.
#include "host/window_module/gl_functions.h"

#include <SDL2/SDL.h>

namespace host::window_module {

std::string GlFunctions::Load() {
#define INTRO_GL_LOAD(name, type)                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));        \
  if (name == nullptr) return #name;
  INTRO_GL_FUNCTIONS(INTRO_GL_LOAD)
#undef INTRO_GL_LOAD
  return {};
}

}  // namespace host::window_module
