// The window as the player's driver: pacing to the vsyncs, keys, screenshots, over the module's window.
#include "host/window/window_front_end.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <utility>

#include "host/host_error.h"
#include "host/window/bios_keys.h"
#include "host/window/overlay_text.h"
#include "host/window/screenshot.h"
#include "host/window/window_player_keys.h"

namespace host {

namespace {

// --exit-at-end keeps the credit line up this long, as a recording's default tail does.
constexpr std::chrono::milliseconds endingHold{3000};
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
      window_(module, settings.aspect, settings.fullscreen, settings.display, icon, settings.renderer),
      schedule_(clock, window_.HostFramePeriod()),
      scaler_(settings.scale),
      shown_(TakePicture(machine::Vga{}, false)),
      gpu_(window_.State().gpu != 0) {}

bool WindowFrontEnd::Pace(uint64_t refresh, bool afresh) {
  if (afresh) schedule_.Restart();
  presentDue_ = schedule_.AtRefresh(refresh) == RefreshSchedule::Verdict::Show;
  return presentDue_;
}

void WindowFrontEnd::Wait(std::chrono::milliseconds longest) { window_.WaitForEvent(longest); }

std::optional<FinalScreen> WindowFrontEnd::ProgramEnded(const machine::Vga&, int) {
  presentDue_ = false;
  return FinalScreen{settings_.exitAtEnd ? std::optional(endingHold) : std::nullopt, true, endingHint};
}

void WindowFrontEnd::ReadKeys(KeyQueue& queue) {
  while (const std::optional<IntroWindowEvent> event = window_.NextEvent()) {
    switch (event->type) {
      case INTRO_WINDOW_EVENT_CLOSE:
        queue.Push(HostKey{HostKey::Kind::Close, std::nullopt, std::nullopt, false});
        return;
      case INTRO_WINDOW_EVENT_REDRAW:
        redrawNeeded_ = true;
        break;
      case INTRO_WINDOW_EVENT_DISPLAY_CHANGED:
        schedule_.SetHostFramePeriod(window_.HostFramePeriod());
        break;
      case INTRO_WINDOW_EVENT_KEY_DOWN:
        ReadKey(*event, queue);
        break;
      default:
        break;
    }
  }
}

void WindowFrontEnd::ReadKey(const IntroWindowEvent& event, KeyQueue& queue) {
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
      std::cerr << "tarvolink: screenshot " << TakeScreenshot().string() << '\n';
    } catch (const host::HostError& error) {
      std::cerr << "tarvolink: " << error.what() << '\n';  // a failed screenshot does not stop the show
    }
    return;
  }
  if (IsCtrlBreak(key, modifiers)) {
    queue.Push(HostKey{HostKey::Kind::CtrlBreak, std::nullopt, std::nullopt, repeated});
    return;
  }
  const HostKey read{HostKey::Kind::Key, WindowPlayerKey(key, event.character, modifiers), BiosKeyCode(key, modifiers),
                     repeated};
  if (read.player || read.bios) queue.Push(read);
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

void WindowFrontEnd::Draw(const IndexedPicture& picture, std::span<const std::string> lines) {
  shown_ = picture;
  if (gpu_) {
    DrawOnGpu(lines);
    return;
  }
  // Nearest neighbour (and sharp at a whole multiple) is left to the GPU, from the picture at its
  // own size; the other scales are drawn here at the size the window shows the picture, which
  // the module then draws pixel for pixel.
  const Size size = DrawnSize();
  const ModuleWindow::Canvas canvas = window_.LendCanvas(size);  // drawn straight into the window's texture
  const std::span<std::byte> bytes = std::as_writable_bytes(canvas.words);
  const std::size_t pitchBytes = static_cast<std::size_t>(canvas.pitch) * sizeof(uint32_t);
  scaler_.Draw<uint32_t>(shown_, size, bytes, pitchBytes);
  if (!lines.empty()) {
    // On the text screen the lines go at the bottom, clear of the credit line at the top.
    const OverlayPlace place = shown_.width == 640 ? OverlayPlace::Bottom : OverlayPlace::Top;
    // A scale drawn at the window's size: the lines grow with the picture, as the GPU grows them.
    const int scale = std::max(1, canvas.size.height / std::max(shown_.height, 1));
    DrawOverlayText(canvas.words, canvas.size, canvas.pitch, lines, place, scale);
  }
  schedule_.PresentStarts();
  window_.Show(canvas);
  if (std::exchange(presentDue_, false)) schedule_.Presented();
  redrawNeeded_ = false;
}

namespace {

// Marks what the lines leave untouched in the overlay's words: DrawOverlayText halves it to 0
// where a band lies and writes the text's colour where a glyph does.
constexpr uint32_t untouched = 0xFF000000;

// The overlay's words as premultiplied 0xAARRGGBB: nothing where untouched, the band's half
// darkening, the text opaque.
uint32_t Premultiplied(uint32_t word) {
  if (word == untouched) return 0;
  if (word == 0) return 0x80000000;
  return 0xFF000000 | word;
}

}  // namespace

void WindowFrontEnd::DrawOnGpu(std::span<const std::string> lines) {
  const IntroWindowState state = window_.State();
  const Size own{shown_.width, shown_.height};
  const Rect place = FitPicture(Size{state.drawableWidth, state.drawableHeight}, own, settings_.aspect);
  palette_.resize(3 * shown_.palette.size());
  for (std::size_t i = 0; i < shown_.palette.size(); ++i) {
    palette_[3 * i] = shown_.palette[i].red;
    palette_[3 * i + 1] = shown_.palette[i].green;
    palette_[3 * i + 2] = shown_.palette[i].blue;
  }
  IntroWindowIndexedPicture picture{shown_.indices.data(), shown_.width, shown_.height, palette_.data(), nullptr,
                                    nullptr, 0, 0, 0, 0, 1};
  if (place.width > 0 && place.height > 0) {
    picture.look = &look_.For(scaler_.GetScale(), shown_, Size{place.width, place.height});
    if (!lines.empty()) {
      // The lines at the picture's own pixel size grown by a whole factor, as the processor's
      // path draws them: drawn once at that size, then only the part they cover handed over.
      const int scale = std::max(1, place.height / std::max(shown_.height, 1));
      const Size size{place.width / scale, place.height / scale};
      overlay_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), untouched);
      const OverlayPlace where = shown_.width == 640 ? OverlayPlace::Bottom : OverlayPlace::Top;
      DrawOverlayText(overlay_, size, size.width, lines, where, 1);
      int top = size.height, bottom = -1, left = size.width, right = -1;
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          if (overlay_[static_cast<std::size_t>(y * size.width + x)] == untouched) continue;
          top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        }
      }
      if (bottom >= 0) {
        const int width = right - left + 1, height = bottom - top + 1;
        std::vector<uint32_t> covered(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            covered[static_cast<std::size_t>(y * width + x)] =
                Premultiplied(overlay_[static_cast<std::size_t>((top + y) * size.width + left + x)]);
          }
        }
        overlay_ = std::move(covered);
        picture.overlay = overlay_.data();
        picture.overlay_x = left * scale;
        picture.overlay_y = top * scale;
        picture.overlay_width = width;
        picture.overlay_height = height;
        picture.overlay_scale = scale;
      }
    }
  }
  schedule_.PresentStarts();
  window_.ShowIndexed(picture);
  if (std::exchange(presentDue_, false)) schedule_.Presented();
  redrawNeeded_ = false;
}

std::string WindowFrontEnd::StatisticsLine() const {
  const IntroWindowState state = window_.State();
  std::string line = FormatStatistics(schedule_.Stats());
  line += gpu_ ? "; drawn by the GPU (" : "; drawn by the processor (";
  line += std::string(state.renderer_name, strnlen(state.renderer_name, sizeof state.renderer_name));
  char handed[120];
  const double average =
      state.pictures_shown == 0 ? 0.0 : static_cast<double>(state.bytes_handed) / static_cast<double>(state.pictures_shown);
  std::snprintf(handed, sizeof handed, "), %.1f kB of pixels to the display a picture, at most %.1f kB",
                average / 1000.0, static_cast<double>(state.largest_handed) / 1000.0);
  return line + handed;
}

void WindowFrontEnd::ShowStatus(std::string_view title, bool) {
  if (title == title_) return;
  title_ = title;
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
