// The window front end: pacing, keys, Ctrl-Break, screenshots and the end, over the module's window.
#include "host/window/window_front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <span>
#include <string>

#include "host/host_error.h"
#include "host/player/key_help.h"
#include "host/window/bios_keys.h"
#include "host/window/overlay_text.h"
#include "host/window/screenshot.h"
#include "host/window/window_player_keys.h"

namespace host {

namespace {

constexpr auto longestEventWait = std::chrono::milliseconds(100);  // a terminal's Ctrl-C is seen this soon
// --exit-at-end and a loop keep the credit line up this long, as a recording's default tail does.
constexpr auto endingHold = std::chrono::seconds(3);
constexpr std::string_view endingHint = "The end: Esc, q or a key closes the window";

KeyModifiers ModifiersOf(uint32_t mod) {
  constexpr uint32_t shift = INTRO_WINDOW_MOD_LSHIFT | INTRO_WINDOW_MOD_RSHIFT;
  constexpr uint32_t control = INTRO_WINDOW_MOD_LCTRL | INTRO_WINDOW_MOD_RCTRL;
  constexpr uint32_t alt = INTRO_WINDOW_MOD_LALT | INTRO_WINDOW_MOD_RALT;
  return KeyModifiers{(mod & shift) != 0, (mod & control) != 0, (mod & alt) != 0, (mod & INTRO_WINDOW_MOD_CAPS) != 0,
                      (mod & INTRO_WINDOW_MOD_NUM) != 0};
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(const IntroWindowModule& module, const WindowSettings& settings,
                               host::WallClock& clock, const ArgbPicture* icon)
    : settings_(settings),
      window_(module, settings.aspect, settings.fullscreen, settings.display, icon),
      clock_(clock),
      schedule_(clock, window_.HostFramePeriod()),
      scaler_(settings.scale),
      shown_(TakePicture(machine::Vga{}, false)) {}

void WindowFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  latestRefresh_ = refresh;
  ended_ = false;
  if (player_ != nullptr) {
    if (player_->CatchingUp(refresh)) return;  // flat out to a seek's refresh: no wait, nothing drawn
    if (player_->PacingEpoch() != pacingEpoch_) {
      pacingEpoch_ = player_->PacingEpoch();
      schedule_.Restart();
    }
    if (player_->Paused()) {  // a step, or a seek that stays paused: shown at once, then held
      if (!HandleEvents(true)) throw machine::ProgramStop{255};
      Upload(vga, CursorVisibleAt(refresh));
      player_->Shown(refresh);
      Hold(vga, refresh);
      return;
    }
  }
  const RefreshSchedule::Verdict verdict = schedule_.AtRefresh(refresh);
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
  if (player_ != nullptr && player_->Paused()) {  // paused by a key just now: this refresh is held
    Upload(vga, CursorVisibleAt(refresh));
    player_->Shown(refresh);
    Hold(vga, refresh);
    return;
  }
  if (verdict != RefreshSchedule::Verdict::Show) return;
  Upload(vga, CursorVisibleAt(refresh));
  schedule_.Presented();
  if (player_ != nullptr) player_->Shown(refresh);
}

void WindowFrontEnd::Hold(const machine::Vga& vga, uint64_t refresh) {
  while (player_->Holding()) {
    auto wait = longestEventWait;
    if (const auto change = player_->OverlayChangesAt()) {
      const auto untilChange = std::chrono::ceil<std::chrono::milliseconds>(*change - clock_.Now());
      wait = std::clamp(untilChange, std::chrono::milliseconds(1), longestEventWait);
    }
    window_.WaitForEvent(wait);
    if (!HandleEvents(true)) throw machine::ProgramStop{255};
    if (redrawNeeded_ || CurrentOverlay() != overlay_) Upload(vga, CursorVisibleAt(refresh));
  }
  schedule_.Restart();  // real time goes on from the moment play resumes
}

void WindowFrontEnd::ScreenWritten(const machine::Vga&, machine::Tick) {
  if (player_ != nullptr && player_->CatchingUp(latestRefresh_ + 1)) return;
  // With an unlimited processor speed, frames follow one another with no refresh between them:
  // the window still answers.
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
}

void WindowFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  ended_ = true;
  Upload(vga, CursorVisibleAt(latestRefresh_));  // the program's last writes, the credit line
  const bool looping = player_ != nullptr && player_->Looping();
  if (settings_.exitAtEnd || looping) {
    WaitForKeyOrClose(vga, clock_.Now() + endingHold);
  } else {
    WaitForKeyOrClose(vga, std::nullopt);
  }
}

void WindowFrontEnd::WaitForKeyOrClose(const machine::Vga& vga, std::optional<host::WallClock::Time> until) {
  constexpr double refreshesPerSecond =
      static_cast<double>(machine::refreshRateNumerator) / machine::refreshRateDenominator;
  constexpr uint64_t blinkRefreshes = 16;  // the cursor's half period, as CursorVisibleAt has it
  const host::WallClock::Time ended = clock_.Now();
  bool cursorShown = CursorVisibleAt(latestRefresh_);
  endKeyPressed_ = false;
  for (;;) {
    if (!HandleEvents(false) || endKeyPressed_ || machine::Keyboard::TakeBreak()) return;
    if (until && clock_.Now() >= *until) return;
    // The VGA goes on scanning, so the cursor goes on blinking.
    const double refreshes = static_cast<double>(latestRefresh_) +
                             std::chrono::duration<double>(clock_.Now() - ended).count() * refreshesPerSecond;
    const auto refresh = static_cast<uint64_t>(refreshes);
    if (CursorVisibleAt(refresh) != cursorShown || redrawNeeded_ || CurrentOverlay() != overlay_) {
      cursorShown = CursorVisibleAt(refresh);
      Upload(vga, cursorShown);
    }
    const double untilBlink = static_cast<double>((refresh / blinkRefreshes + 1) * blinkRefreshes) - refreshes;
    auto wait = static_cast<int>(std::ceil(untilBlink / refreshesPerSecond * 1000));
    for (const auto& moment : {until, player_ != nullptr ? player_->OverlayChangesAt() : std::nullopt}) {
      if (moment) wait = std::min(wait, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*moment - clock_.Now()).count()));
    }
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
        HandleKey(*event, programRunning);
        break;
      default:
        break;
    }
  }
  return true;
}

void WindowFrontEnd::HandleKey(const IntroWindowEvent& event, bool programRunning) {
  const int key = event.key;
  const bool repeated = event.repeated != 0;
  const KeyModifiers modifiers = ModifiersOf(event.modifiers);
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
  if (player_ != nullptr) {
    if (const std::optional<PlayerKey> command = WindowPlayerKey(key, event.character, modifiers)) {
      // A held key repeats a step or a seek, never a toggle.
      const bool toggles = *command == PlayerKey::Pause || *command == PlayerKey::Help || *command == PlayerKey::Quit;
      if (!(repeated && toggles)) player_->Press(*command);
      return;
    }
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
  if (scaler_.GetScale() == Scale::nearest) return own;
  const IntroWindowState state = window_.State();
  const Rect place = FitPicture(Size{state.drawableWidth, state.drawableHeight}, own, settings_.aspect);
  if (place.width <= 0 || place.height <= 0) return own;  // a minimised window
  const Size size{place.width, place.height};
  return DrawsAsNearest(scaler_.GetScale(), own, size) ? own : size;
}

void WindowFrontEnd::Upload(const machine::Vga& vga, bool cursorVisible) {
  TakePicture(vga, cursorVisible, shown_);
  // Nearest neighbour (and sharp at a whole multiple) is left to the GPU, from the picture at its
  // own size; the other scales are drawn here at the size the window shows the picture, which
  // the module then draws pixel for pixel.
  const Size size = DrawnSize();
  const ModuleWindow::Canvas canvas = window_.LendCanvas(size);  // drawn straight into the window's texture
  const std::span<std::byte> bytes = std::as_writable_bytes(canvas.words);
  const std::size_t pitchBytes = static_cast<std::size_t>(canvas.pitch) * sizeof(uint32_t);
  scaler_.Draw<uint32_t>(shown_, size, bytes, pitchBytes);
  DrawOverlay(canvas);
  schedule_.PresentStarts();
  window_.Show(canvas);
  redrawNeeded_ = false;
  UpdateTitle();
}

std::vector<std::string> WindowFrontEnd::CurrentOverlay() {
  std::vector<std::string> lines;
  if (player_ != nullptr) {
    lines = player_->OverlayLines(clock_.Now());
    if (player_->HelpShown()) {
      for (std::string& line : ShownKeyLines(KeyScope::Window)) lines.push_back(std::move(line));
    }
  }
  if (ended_) lines.emplace_back(endingHint);
  return lines;
}

void WindowFrontEnd::DrawOverlay(const ModuleWindow::Canvas& canvas) {
  overlay_ = CurrentOverlay();
  // On the text screen the lines go at the bottom, clear of the credit line at the top.
  const OverlayPlace place = shown_.width == 640 ? OverlayPlace::Bottom : OverlayPlace::Top;
  // A scale drawn at the window's size: the lines grow with the picture, as the GPU grows them.
  const int scale = std::max(1, canvas.size.height / std::max(shown_.height, 1));
  if (!overlay_.empty()) DrawOverlayText(canvas.words, canvas.size, canvas.pitch, overlay_, place, scale);
}

void WindowFrontEnd::UpdateTitle() {
  if (player_ == nullptr) return;
  std::string title = player_->Title();
  if (title == title_) return;
  title_ = std::move(title);
  window_.SetTitle(title_);
}

std::filesystem::path WindowFrontEnd::TakeScreenshot() {
  std::error_code error;
  std::filesystem::create_directories(settings_.screenshotDirectory, error);
  if (error) {
    throw host::HostError(settings_.screenshotDirectory.string() + ": cannot make the screenshot folder: " +
                          error.message());
  }
  return SaveScreenshot(ShownPicture(), settings_.scale, settings_.screenshotDirectory, nextScreenshotNumber_);
}

}  // namespace host
