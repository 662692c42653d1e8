// The window module's table, called from C++.
#include "host/window/module_window.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "host/ending/abrupt_ending.h"
#include "host/host_error.h"
#include "host/program_name.h"

namespace host {

namespace {

// Called from inside Xlib when the display goes away or refuses a request: nothing can unwind
// through its frames.
[[noreturn]] void EndOnDisplayLoss(const char* why) {
  // A fixed buffer needs no heap while the program is being ended from inside Xlib; snprintf cuts
  // a longer reason to 159 characters and keeps the final zero.
  static char line[160];
  if (why == nullptr) {
    // The name is printed by its length, so it need not end in a zero.
    std::snprintf(line, sizeof line, "%.*s: the display closed\n", static_cast<int>(programName.size()), programName.data());
  } else {
    std::snprintf(line, sizeof line, "%.*s: the display refused the window's request: %s\n",
                  static_cast<int>(programName.size()), programName.data(), why);
  }
  ending::EndAbruptly(line, hostFailureExitCode);
}

}  // namespace

// window_ starts empty but already holds its closer, so the window is closed through the same
// module that opened it. If opening fails the constructor throws with window_ still null, and
// nothing is closed.
ModuleWindow::ModuleWindow(const IntroWindowModule& module, PixelAspect aspect, bool fullscreen,
                           std::optional<int> display, const ArgbPicture* icon, Renderer renderer)
    : module_(module), window_(nullptr, Closer{&module}) {
  // An icon without pixels counts as none, so that words, width and height are either all set or
  // all null and 0.
  const bool withIcon = icon != nullptr && !icon->words.empty();
  // The values follow the order of the struct's fields, so they must be kept in step with it. An
  // unset display is passed as -1, since 0 is the first monitor.
  const IntroWindowSettings settings{
      aspect == PixelAspect::Square ? uint32_t{INTRO_WINDOW_ASPECT_SQUARE} : uint32_t{INTRO_WINDOW_ASPECT_MONITOR},
      fullscreen ? 1u : 0u,
      display.value_or(-1),
      EndOnDisplayLoss,
      withIcon ? icon->words.data() : nullptr,
      withIcon ? icon->width : 0,
      withIcon ? icon->height : 0,
      renderer == Renderer::gpu   ? uint32_t{INTRO_WINDOW_RENDERER_GPU}
      : renderer == Renderer::cpu ? uint32_t{INTRO_WINDOW_RENDERER_CPU}
                                  : uint32_t{INTRO_WINDOW_RENDERER_AUTO}};
  window_.reset(module_.open(&settings));
  if (!window_) Fail();
}

// Call it right after the call that failed: it reads the module's latest error, which a further
// failure could replace.
void ModuleWindow::Fail() const { throw host::HostError(module_.last_error()); }

void ModuleWindow::Show(std::span<const uint32_t> words, Size size, int pitch) {
  const IntroWindowPicture picture{words.data(), size.width, size.height, pitch};
  if (module_.show(window_.get(), &picture) != 0) Fail();
}

void ModuleWindow::ShowIndexed(const IntroWindowIndexedPicture& picture) {
  if (module_.show_indexed(window_.get(), &picture) != 0) Fail();
}

ModuleWindow::Canvas ModuleWindow::LendCanvas(Size size) {
  IntroWindowCanvas canvas{};
  if (module_.lend_canvas(window_.get(), size.width, size.height, &canvas) != 0) Fail();
  // Checked before the span is made, since its length is computed from these values: a short pitch
  // or another height would give the caller memory of the wrong extent. A pitch wider than the
  // picture is fine.
  if (canvas.words == nullptr || canvas.width != size.width || canvas.height != size.height ||
      canvas.pitch < canvas.width) {
    throw host::HostError("the window module lent a canvas of another shape than asked");
  }
  // The span covers the padding at the end of rows too: 320 × 200 with a pitch of 336 is 67,200
  // words. Row y therefore starts at y × pitch, not y × width.
  return Canvas{std::span(canvas.words, static_cast<std::size_t>(canvas.pitch) * static_cast<std::size_t>(canvas.height)),
                size, canvas.pitch};
}

std::optional<IntroWindowEvent> ModuleWindow::NextEvent() {
  IntroWindowEvent event{};
  // Here 0 means that no event is waiting, not success as in most of the other calls.
  if (module_.poll_event(window_.get(), &event) == 0) return std::nullopt;
  return event;
}

void ModuleWindow::WaitForEvent(std::chrono::milliseconds longest) {
  // The count is narrowed to 32 bits, so `longest` must stay below 2^31 milliseconds, about 24
  // days.
  module_.wait_event(window_.get(), static_cast<int32_t>(longest.count()));
}

std::chrono::nanoseconds ModuleWindow::HostFramePeriod() {
  return std::chrono::nanoseconds(module_.host_frame_period(window_.get()));
}

bool ModuleWindow::ToggleFullscreen() {
  if (module_.toggle_fullscreen(window_.get()) == 0) return true;
  std::cerr << "tarvolink: " << module_.last_error() << '\n';
  return false;
}

IntroWindowState ModuleWindow::State() const {
  IntroWindowState state{};
  if (module_.get_state(window_.get(), &state) != 0) Fail();
  return state;
}

void ModuleWindow::SetTitle(const std::string& title) {
  if (module_.set_title(window_.get(), title.c_str()) != 0) Fail();
}

ModuleWindow::Pixels ModuleWindow::ReadBack() {
  // The size comes from the window's state at this moment, and the buffer is made to fit it: a
  // drawable of 1920 × 1080 needs 2,073,600 words. The module is told the buffer's length in
  // words, not bytes.
  const IntroWindowState state = State();
  Pixels read{Size{state.drawableWidth, state.drawableHeight}, {}};
  read.words.resize(static_cast<std::size_t>(read.size.width) * static_cast<std::size_t>(read.size.height));
  if (module_.read_back(window_.get(), read.words.data(), read.words.size()) != 0) Fail();
  return read;
}

}  // namespace host
