// The window module's one exported function and the table behind it: each entry turns the C call
// into the SdlWindow's and a failure into a status and a message, as no exception may cross into
// the program.
#include <SDL2/SDL.h>

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "host/window_module/sdl_window.h"
#include "host/window_api/window_module_api.h"

// The program's own numbers for the keys and modifiers it looks at are SDL's.
constexpr bool SameNumber(int ours, int sdls) { return ours == sdls; }
// The int parameters let the two sets be compared as plain numbers whatever their enum types. A
// number changed on either side stops the build here.
static_assert(SameNumber(INTRO_WINDOW_KEY_RETURN, SDL_SCANCODE_RETURN) && SameNumber(INTRO_WINDOW_KEY_F11, SDL_SCANCODE_F11) &&
              SameNumber(INTRO_WINDOW_KEY_F12, SDL_SCANCODE_F12) && SameNumber(INTRO_WINDOW_KEY_ESCAPE, SDL_SCANCODE_ESCAPE) &&
              SameNumber(INTRO_WINDOW_KEY_SPACE, SDL_SCANCODE_SPACE) && SameNumber(INTRO_WINDOW_KEY_F1, SDL_SCANCODE_F1) &&
              SameNumber(INTRO_WINDOW_KEY_PAUSE, SDL_SCANCODE_PAUSE) && SameNumber(INTRO_WINDOW_KEY_HOME, SDL_SCANCODE_HOME) &&
              SameNumber(INTRO_WINDOW_KEY_PAGE_UP, SDL_SCANCODE_PAGEUP) &&
              SameNumber(INTRO_WINDOW_KEY_PAGE_DOWN, SDL_SCANCODE_PAGEDOWN) &&
              SameNumber(INTRO_WINDOW_KEY_RIGHT, SDL_SCANCODE_RIGHT) && SameNumber(INTRO_WINDOW_KEY_LEFT, SDL_SCANCODE_LEFT) &&
              SameNumber(INTRO_WINDOW_KEY_KP_MINUS, SDL_SCANCODE_KP_MINUS) &&
              SameNumber(INTRO_WINDOW_KEY_KP_PLUS, SDL_SCANCODE_KP_PLUS));
static_assert(SameNumber(INTRO_WINDOW_MOD_LSHIFT, KMOD_LSHIFT) && SameNumber(INTRO_WINDOW_MOD_RSHIFT, KMOD_RSHIFT) &&
              SameNumber(INTRO_WINDOW_MOD_LCTRL, KMOD_LCTRL) && SameNumber(INTRO_WINDOW_MOD_RCTRL, KMOD_RCTRL) &&
              SameNumber(INTRO_WINDOW_MOD_LALT, KMOD_LALT) && SameNumber(INTRO_WINDOW_MOD_RALT, KMOD_RALT) &&
              SameNumber(INTRO_WINDOW_MOD_NUM, KMOD_NUM) && SameNumber(INTRO_WINDOW_MOD_CAPS, KMOD_CAPS));

// The opaque handle the program holds is the window itself.
struct IntroWindow {
  // Opening happens in construction, so what SdlWindow throws reaches the Status call in Open.
  explicit IntroWindow(const IntroWindowSettings& settings) : window(settings) {}
  host::window_module::SdlWindow window;
};

namespace {

// One message per thread: a failure must be read on the thread that made the call. Success does
// not clear it, so it means something only straight after a failed call.
thread_local std::string lastError;

// Runs `action`; 0 when it returned, -1 with its message kept when it threw.
template <typename Action>
int32_t Status(Action&& action) noexcept {
  try {
    action();
    return 0;
  } catch (const std::exception& error) {
    // Copied, because the text of what() belongs to the exception, which is gone once the handler
    // ends.
    lastError = error.what();
  } catch (...) {
    // A thrown object not derived from std::exception has no message to ask for.
    lastError = "the window failed";
  }
  return -1;
}

int32_t DisplayReachable() noexcept {
  bool reachable = false;
  // Groups as (status is 0 and reachable) ? 1 : 0. A throw therefore gives 0 like an unreachable
  // display, with its message left in lastError.
  return Status([&] { reachable = host::window_module::SdlDisplayReachable(); }) == 0 && reachable ? 1 : 0;
}

IntroWindow* Open(const IntroWindowSettings* settings) noexcept {
  std::unique_ptr<IntroWindow> opened;
  // When construction throws, make_unique frees the memory and `opened` stays empty, so nothing
  // leaks and the caller gets null.
  if (Status([&] { opened = std::make_unique<IntroWindow>(*settings); }) != 0) return nullptr;
  return opened.release();  // the program's until it calls Close
}

void Close(IntroWindow* window) noexcept {
  // A null handle is allowed and does nothing. Any other must come from Open and is dead
  // afterwards.
  const std::unique_ptr<IntroWindow> owned(window);  // given back: closed here
}

// Points into this thread's own string, so a later failure on the thread can change or move the
// text; empty before the first failure.
const char* LastError() noexcept { return lastError.c_str(); }

int32_t LendCanvas(IntroWindow* window, int32_t width, int32_t height, IntroWindowCanvas* canvas) noexcept {
  // The canvas is assigned only after the call returns; on -1 it holds what the caller left there.
  return Status([&] { *canvas = window->window.LendCanvas(host::Size{width, height}); });
}

int32_t Show(IntroWindow* window, const IntroWindowPicture* picture) noexcept {
  return Status([&] { window->window.Show(*picture); });
}

// The result is no status here: 1 means an event was stored, 0 that none was waiting and `event`
// was left untouched.
int32_t PollEvent(IntroWindow* window, IntroWindowEvent* event) noexcept {
  const std::optional<IntroWindowEvent> next = window->window.NextEvent();
  if (!next) return 0;
  *event = *next;
  return 1;
}

void WaitEvent(IntroWindow* window, int32_t milliseconds) noexcept {
  window->window.WaitForEvent(std::chrono::milliseconds(milliseconds));
}

// count() drops the unit, so changing the duration type SdlWindow returns would silently change
// the meaning of this number.
int64_t HostFramePeriod(IntroWindow* window) noexcept { return window->window.HostFramePeriod().count(); }

int32_t ToggleFullscreen(IntroWindow* window) noexcept {
  return Status([&] { window->window.ToggleFullscreen(); });
}

int32_t GetState(IntroWindow* window, IntroWindowState* state) noexcept {
  return Status([&] { *state = window->window.State(); });
}

int32_t ReadBack(IntroWindow* window, uint32_t* words, size_t capacity) noexcept {
  // The capacity counts 32-bit words, not bytes: 1,000 covers 4,000 bytes.
  return Status([&] { window->window.ReadBack(std::span(words, capacity)); });
}

int32_t DisplayCount() noexcept {
  int count = 0;
  // A failure also reads as 0 displays; only lastError has the reason.
  return Status([&] { count = host::window_module::SdlDisplayCount(); }) == 0 ? count : 0;
}

int32_t SetTitle(IntroWindow* window, const char* title) noexcept {
  return Status([&] { window->window.SetTitle(title); });
}

int32_t ShowIndexed(IntroWindow* window, const IntroWindowIndexedPicture* picture) noexcept {
  return Status([&] { window->window.ShowIndexed(*picture); });
}

// Filled by position, so the order must be that of the struct's fields. DisplayReachable and
// DisplayCount have the same signature, and swapping them would still compile.
constexpr IntroWindowModule table{
    INTRO_WINDOW_MODULE_VERSION, DisplayReachable, Open, Close, LastError, LendCanvas, Show, PollEvent, WaitEvent,
    HostFramePeriod, ToggleFullscreen, GetState, ReadBack, DisplayCount, SetTitle, ShowIndexed,
};

}  // namespace

// C linkage keeps the name unmangled for lookup by string, and default visibility exports it even
// from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) const IntroWindowModule* intro_window_module(uint32_t version,
                                                                                               uint32_t* offered) {
  *offered = INTRO_WINDOW_MODULE_VERSION;
  // Only an exact match gets the table. `offered` is written before the test, so a refused caller
  // still learns which version is here.
  return version == INTRO_WINDOW_MODULE_VERSION ? &table : nullptr;
}

// The program finds the entry by this name, and calls it by this type.
static_assert(std::char_traits<char>::compare(INTRO_WINDOW_MODULE_ENTRY, "intro_window_module", 20) == 0);
static_assert(std::is_same_v<decltype(intro_window_module), IntroWindowModuleEntry>);
