// The window front end: pacing, keys, Ctrl-Break, screenshots and the end, over the module's window.
#include "host/window/window_front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <span>
#include <string>

#include "host/host_error.h"
#include "host/window/bios_keys.h"
#include "host/window/screenshot.h"

namespace host {

namespace {

constexpr auto longestEventWait = std::chrono::milliseconds(100);  // a terminal's Ctrl-C is seen this soon

KeyModifiers ModifiersOf(uint32_t mod) {
  constexpr uint32_t shift = INTRO_WINDOW_MOD_LSHIFT | INTRO_WINDOW_MOD_RSHIFT;
  constexpr uint32_t control = INTRO_WINDOW_MOD_LCTRL | INTRO_WINDOW_MOD_RCTRL;
  constexpr uint32_t alt = INTRO_WINDOW_MOD_LALT | INTRO_WINDOW_MOD_RALT;
  return KeyModifiers{(mod & shift) != 0, (mod & control) != 0, (mod & alt) != 0, (mod & INTRO_WINDOW_MOD_CAPS) != 0,
                      (mod & INTRO_WINDOW_MOD_NUM) != 0};
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(const IntroWindowModule& module, const WindowSettings& settings,
                               host::WallClock& clock)
    : settings_(settings),
      window_(module, settings.aspect, settings.fullscreen),
      clock_(clock),
      schedule_(clock, window_.HostFramePeriod()),
      scaler_(settings.filter),
      shown_(TakePicture(machine::Vga{}, false)) {}

void WindowFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  latestRefresh_ = refresh;
  const RefreshSchedule::Verdict verdict = schedule_.AtRefresh(refresh);
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
  if (verdict != RefreshSchedule::Verdict::Show) return;
  Upload(vga, CursorVisibleAt(refresh));
  schedule_.Presented();
}

void WindowFrontEnd::ScreenWritten(const machine::Vga&, machine::Tick) {
  // With an unlimited processor speed, frames follow one another with no refresh between them:
  // the window still answers.
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
}

void WindowFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  Upload(vga, CursorVisibleAt(latestRefresh_));  // the program's last writes, the credit line
  if (!settings_.exitAtEnd) WaitForKeyOrClose(vga);
}

void WindowFrontEnd::WaitForKeyOrClose(const machine::Vga& vga) {
  constexpr double refreshesPerSecond =
      static_cast<double>(machine::refreshRateNumerator) / machine::refreshRateDenominator;
  constexpr uint64_t blinkRefreshes = 16;  // the cursor's half period, as CursorVisibleAt has it
  const host::WallClock::Time ended = clock_.Now();
  bool cursorShown = CursorVisibleAt(latestRefresh_);
  endKeyPressed_ = false;
  for (;;) {
    if (!HandleEvents(false) || endKeyPressed_ || machine::Keyboard::TakeBreak()) return;
    // The VGA goes on scanning, so the cursor goes on blinking.
    const double refreshes = static_cast<double>(latestRefresh_) +
                             std::chrono::duration<double>(clock_.Now() - ended).count() * refreshesPerSecond;
    const auto refresh = static_cast<uint64_t>(refreshes);
    if (CursorVisibleAt(refresh) != cursorShown || redrawNeeded_) {
      cursorShown = CursorVisibleAt(refresh);
      Upload(vga, cursorShown);
    }
    const double untilBlink = static_cast<double>((refresh / blinkRefreshes + 1) * blinkRefreshes) - refreshes;
    const auto wait = static_cast<int>(std::ceil(untilBlink / refreshesPerSecond * 1000));
    window_.WaitForEvent(std::chrono::milliseconds(std::clamp(wait, 1, static_cast<int>(longestEventWait.count()))));
  }
}

bool WindowFrontEnd::HandleEvents(bool programRunning) {
  while (const std::optional<IntroWindowEvent> event = window_.NextEvent()) {
    switch (event->type) {
      case INTRO_WINDOW_EVENT_CLOSE:
        return false;
      case INTRO_WINDOW_EVENT_REDRAW:
        redrawNeeded_ = true;
        break;
      case INTRO_WINDOW_EVENT_DISPLAY_CHANGED:
        schedule_.SetHostFramePeriod(window_.HostFramePeriod());
        break;
      case INTRO_WINDOW_EVENT_KEY_DOWN:
        HandleKey(event->key, event->modifiers, event->repeated != 0, programRunning);
        break;
      default:
        break;
    }
  }
  return true;
}

void WindowFrontEnd::HandleKey(int key, uint32_t mod, bool repeated, bool programRunning) {
  const KeyModifiers modifiers = ModifiersOf(mod);
  if (key == INTRO_WINDOW_KEY_F11 || (key == INTRO_WINDOW_KEY_RETURN && modifiers.alt)) {
    if (!repeated && window_.ToggleFullscreen()) redrawNeeded_ = true;
    return;
  }
  if (key == INTRO_WINDOW_KEY_F12) {
    if (repeated) return;
    try {
      std::cerr << "intro: screenshot " << TakeScreenshot().string() << '\n';
    } catch (const host::HostError& error) {
      std::cerr << "intro: " << error.what() << '\n';  // a failed screenshot does not stop the show
    }
    return;
  }
  const bool ctrlBreak = IsCtrlBreak(key, modifiers);
  const std::optional<uint16_t> biosKey = ctrlBreak ? std::nullopt : BiosKeyCode(key, modifiers);
  if (!programRunning) {
    if (ctrlBreak || biosKey) endKeyPressed_ = true;
    return;
  }
  if (ctrlBreak) machine::Keyboard::PressBreak();
  if (biosKey && keyboard_ != nullptr) keyboard_->Type(*biosKey);
}

Size WindowFrontEnd::DrawnSize() {
  const Size own{shown_.width, shown_.height};
  if (scaler_.GetFilter() == Filter::nearest) return own;
  const IntroWindowState state = window_.State();
  const Rect place = FitPicture(Size{state.drawableWidth, state.drawableHeight}, own, settings_.aspect);
  if (place.width <= 0 || place.height <= 0) return own;  // a minimised window
  const Size size{place.width, place.height};
  return DrawsAsNearest(scaler_.GetFilter(), own, size) ? own : size;
}

void WindowFrontEnd::Upload(const machine::Vga& vga, bool cursorVisible) {
  TakePicture(vga, cursorVisible, shown_);
  // Nearest neighbour (and sharp at a whole multiple) is left to the GPU, from the picture at its
  // own size; the other filters are drawn here at the size the window shows the picture, which
  // the module then draws pixel for pixel.
  const Size size = DrawnSize();
  const ModuleWindow::Canvas canvas = window_.LendCanvas(size);  // drawn straight into the window's texture
  const std::span<std::byte> bytes = std::as_writable_bytes(canvas.words);
  const std::size_t pitchBytes = static_cast<std::size_t>(canvas.pitch) * sizeof(uint32_t);
  scaler_.Draw<uint32_t>(shown_, size, bytes, pitchBytes);
  window_.Show(canvas);
  redrawNeeded_ = false;
}

std::filesystem::path WindowFrontEnd::TakeScreenshot() {
  std::error_code error;
  std::filesystem::create_directories(settings_.screenshotDirectory, error);
  if (error) {
    throw host::HostError(settings_.screenshotDirectory.string() + ": cannot make the screenshot folder: " +
                          error.message());
  }
  return SaveScreenshot(ShownPicture(), settings_.filter, settings_.screenshotDirectory, nextScreenshotNumber_);
}

}  // namespace host
