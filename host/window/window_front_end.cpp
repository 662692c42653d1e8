// The window as the player's driver: pacing to the vsyncs, keys, screenshots, over the module's window.
#include "host/window/window_front_end.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The player's lines at the bottom left in every mode, as large on the monitor in both: a font
// pixel a row of the graphics mode's 200 (two of the text screen's 400), larger as the picture is
// drawn larger.
constexpr int overlayRowsOfFont = 200;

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
      case INTRO_WINDOW_EVENT_DOUBLE_CLICK:
        ToggleFullscreen();
        break;
      case INTRO_WINDOW_EVENT_WHEEL: {
        // Each notch as far as an arrow key: away from the user on, towards the user back.
        const PlayerKey seek = event->key > 0 ? PlayerKey::SeekForward : PlayerKey::SeekBack;
        for (int notch = 0; notch < std::abs(event->key); ++notch) {
          queue.Push(HostKey{HostKey::Kind::Key, seek, std::nullopt, false});
        }
        break;
      }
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
    if (!repeated) ToggleFullscreen();
    return;
  }
  // Fullscreen, Esc leaves fullscreen, as a media player's and a browser's does; only windowed
  // does it quit.
  if (key == INTRO_WINDOW_KEY_ESCAPE && !modifiers.control && !modifiers.alt && window_.State().fullscreen != 0) {
    if (!repeated) ToggleFullscreen();
    return;
  }
  if (key == INTRO_WINDOW_KEY_F12) {
    if (!repeated) Screenshot();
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

void WindowFrontEnd::ToggleFullscreen() {
  // The picture is laid out again at the next draw, for the drawable size the switch gave.
  if (window_.ToggleFullscreen()) redrawNeeded_ = true;
}

void WindowFrontEnd::Screenshot() {
  try {
    const std::filesystem::path path = TakeScreenshot();
    std::cerr << "tarvolink: screenshot " << path.string() << '\n';
    note_ = "screenshot " + path.filename().string();
  } catch (const host::HostError& error) {
    std::cerr << "tarvolink: " << error.what() << '\n';  // a failed screenshot does not stop the show
    note_ = "no screenshot: " + std::string(error.what());
  }
}

std::optional<std::string> WindowFrontEnd::TakeNote() { return std::exchange(note_, std::nullopt); }

std::optional<Scale> WindowFrontEnd::NextScale() {
  const Scale next = scaler_.GetScale() == Scale::nearest ? Scale::sharp
                     : scaler_.GetScale() == Scale::sharp ? Scale::crt
                                                          : Scale::nearest;
  scaler_ = PictureScaler(next);
  settings_.scale = next;
  redrawNeeded_ = true;
  return next;
}

WindowFrontEnd::DrawnSizes WindowFrontEnd::DrawnSize() {
  const Size own{shown_.width, shown_.height};
  if (scaler_.GetScale() == Scale::nearest) return DrawnSizes{own, own};
  const IntroWindowState state = window_.State();
  const Rect place = FitPicture(Size{state.drawableWidth, state.drawableHeight}, own, settings_.aspect);
  if (place.width <= 0 || place.height <= 0) return DrawnSizes{own, own};  // a minimised window
  const Size size{place.width, place.height};
  const Size texture = StretchedDrawSize(scaler_.GetScale(), own, size);
  return DrawnSizes{texture, texture == own ? own : size};
}

void WindowFrontEnd::Draw(const IndexedPicture& picture, std::span<const std::string> lines) {
  shown_ = picture;
  if (gpu_) {
    DrawOnGpu(lines);
    return;
  }
  // Nearest neighbour is left to the GPU (or SDL's stretch), from the picture at its own size, and
  // so is sharp along an axis of a whole multiple; the other scales and axes are drawn here at the
  // size the window shows the picture, which the module then draws pixel for pixel.
  DrawnSizes sizes = DrawnSize();
  const OverlayLayout layout = LayOutOverlay(sizes.shown, lines, std::max(1, sizes.shown.height / overlayRowsOfFont));
  OverlayStretch stretch{sizes.shown.width / sizes.texture.width, sizes.shown.height / sizes.texture.height};
  if (!lines.empty() && !DrawsWhole(layout, stretch)) {
    // Letters drawn smaller than the stretch: the picture at the size shown, for them.
    sizes.texture = sizes.shown;
    stretch = {};
  }
  const ModuleWindow::Canvas canvas = window_.LendCanvas(sizes.texture);  // drawn straight into the window's texture
  const std::span<std::byte> bytes = std::as_writable_bytes(canvas.words);
  const std::size_t pitchBytes = static_cast<std::size_t>(canvas.pitch) * sizeof(uint32_t);
  scaler_.Draw<uint32_t>(shown_, sizes.texture, bytes, pitchBytes);
  if (!lines.empty()) DrawOverlayText(canvas.words, canvas.size, canvas.pitch, layout, stretch);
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
      // The lines laid out as the processor's path lays them out, drawn once at the font's own
      // pixel size and grown by the GPU by the layout's whole factor; only the part they cover
      // handed over.
      const OverlayLayout layout =
          LayOutOverlay(Size{place.width, place.height}, lines, std::max(1, place.height / overlayRowsOfFont));
      const int scale = layout.scale;
      const Size size{place.width / scale, place.height / scale};
      overlay_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), untouched);
      DrawOverlayText(overlay_, size, size.width, layout, OverlayStretch{scale, scale});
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
