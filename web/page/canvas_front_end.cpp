// The page as the player's driver: pacing each refresh to the animation frames, the pictures on the canvas.
#include "web/page/canvas_front_end.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host_error.h"
#include "host/picture/scaler.h"
#include "web/page/browser.h"

namespace web {

namespace {

// Paused or after the end, the page looks at its keys this often.
constexpr std::chrono::milliseconds longestWait{50};

// RGBA bytes in memory, as the canvas's ImageData holds them: a little-endian word 0xAABBGGRR.
uint32_t RgbaWord(host::Rgb colour) {
  return 0xFF000000u | uint32_t{colour.blue} << 16 | uint32_t{colour.green} << 8 | colour.red;
}

// c's order: nearest, sharp, crt, then nearest again.
host::Scale ScaleAfter(host::Scale scale) {
  switch (scale) {
    case host::Scale::nearest: return host::Scale::sharp;
    case host::Scale::sharp: return host::Scale::crt;
    case host::Scale::crt: break;
  }
  return host::Scale::nearest;
}

}  // namespace

CanvasFrontEnd::CanvasFrontEnd(host::Scale scale, Renderer renderer, bool stats) : scaler_(scale) {
  // Automatic leaves a browser's software WebGL alone: the processor's own drawing is cheaper.
  gpu_ = renderer != Renderer::cpu && browser::StartGpu(renderer == Renderer::gpu);
  if (!gpu_ && renderer == Renderer::gpu) throw host::HostError("--renderer=gpu: WebGL 2 cannot draw here");
  if (stats) browser::ShowRenderer();
}

void CanvasFrontEnd::PassStarted() {
  ended_ = false;
  browser::PassStarted();
}

void CanvasFrontEnd::SetShowLength(uint64_t refreshes) { browser::ShowLength(refreshes); }

void CanvasFrontEnd::ShowMoment(uint64_t refresh) {
  if (momentShown_ && refresh == moment_) return;
  moment_ = refresh;
  momentShown_ = true;
  browser::ShowMoment(refresh);
}

std::optional<host::Scale> CanvasFrontEnd::NextScale() {
  const host::Scale next = ScaleAfter(scaler_.GetScale());
  scaler_ = host::PictureScaler(next);
  anyDrawn_ = false;  // the same picture, drawn anew
  return next;
}

uint64_t CanvasFrontEnd::WaitForReplay() {
  for (;;) {
    while (const std::optional<host::HostKey> key = browser::TakeKey()) {
      if (key->kind == host::HostKey::Kind::Seek) return key->seekTo;
      if (!key->player || key->repeated) continue;
      if (*key->player == host::PlayerKey::Pause || *key->player == host::PlayerKey::SeekStart) return 0;
      if (*key->player == host::PlayerKey::NextScale) NextScale();
    }
    if (!drawn_.indices.empty()) Draw(drawn_, lines_);
    browser::Sleep(static_cast<double>(longestWait.count()));
  }
}

bool CanvasFrontEnd::Pace(uint64_t refresh, bool afresh) {
  if (afresh) schedule_.Restart();
  // Waits for the animation frame the refresh is due by, unless a newer one is due already.
  return schedule_.AtRefresh(refresh) == host::FrameSchedule::Verdict::Show;
}

void CanvasFrontEnd::Wait(std::chrono::milliseconds longest) {
  browser::Sleep(static_cast<double>(std::min(longest, longestWait).count()));
}

std::optional<host::FinalScreen> CanvasFrontEnd::ProgramEnded(const machine::Vga& vga, int exitCode) {
  if (vga.InTextMode()) {
    // The rows as text, trailing blanks and empty rows left off (the character codes below 80h
    // are ASCII; the credit line and "^C" are all ASCII).
    std::string rows;
    for (int row = 0; row < machine::TextScreen::rows; ++row) {
      std::string_view line = vga.Text().RowText(row);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.remove_suffix(1);
      rows += line;
      rows += '\n';
    }
    while (rows.ends_with("\n\n")) rows.pop_back();
    browser::ShowFinalText(rows);
  }
  ended_ = true;
  browser::ShowLength(moment_ + 1);  // the final screen is shown from the refresh after the end
  browser::ProgramEnded(exitCode);
  return host::FinalScreen{};  // until the player's keys end it
}

void CanvasFrontEnd::ReadKeys(host::KeyQueue& queue) {
  while (std::optional<host::HostKey> key = browser::TakeKey()) {
    if (ended_ && key->player == host::PlayerKey::Pause) key->player = host::PlayerKey::SeekStart;
    queue.Push(*key);
  }
}

void CanvasFrontEnd::ShowStatus(std::string_view title, bool paused) {
  browser::ShowTitle(title);
  browser::ShowPaused(paused);
}

void CanvasFrontEnd::Draw(const host::IndexedPicture& picture, std::span<const std::string> lines) {
  if (lines.data() != lines_.data()) lines_.assign(lines.begin(), lines.end());
  std::string overlay;
  for (const std::string& line : lines) overlay += line + '\n';
  if (!overlay.empty()) overlay.pop_back();
  if (overlay != overlay_) {
    overlay_ = overlay;
    browser::ShowOverlay(overlay_);
  }
  if (gpu_) {
    DrawOnGpu(picture);
    return;
  }
  const host::Size own{picture.width, picture.height};
  // Nearest, and sharp where it is nearest (a whole multiple): the picture at its own size, which
  // the canvas's CSS enlarges unsmoothed, as the window leaves nearest to the GPU. Otherwise the
  // scaler draws it at the canvas's size in device pixels.
  host::Size size = own;
  if (scaler_.GetScale() != host::Scale::nearest) {
    const host::Size shown = browser::CanvasDevicePixels();
    if (shown.width > 0 && shown.height > 0 && !host::DrawsAsNearest(scaler_.GetScale(), own, shown)) size = shown;
  }
  if (anyDrawn_ && size == drawnSize_ && picture == drawn_) return;  // the canvas holds it already
  pixels_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  if (size == own) {
    for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = RgbaWord(picture.palette[i]);
    host::ScaleNearest(picture, colours_, size, std::as_writable_bytes(std::span(pixels_)),
                       static_cast<std::size_t>(size.width) * sizeof(uint32_t));
  } else {
    scaler_.Draw(picture, size, scaled_);
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = RgbaWord(scaled_.pixels[i]);
  }
  browser::DrawPicture(pixels_.data(), size.width, size.height, picture.width == host::graphicsWidth);
  drawn_ = picture;
  drawnSize_ = size;
  anyDrawn_ = true;
}

// Every scale at the canvas's size in device pixels: the indices and the colours go to WebGL when
// they change, the scale's tables when the size or the scale does.
void CanvasFrontEnd::DrawOnGpu(const host::IndexedPicture& picture) {
  const host::Size size = browser::CanvasDevicePixels();
  if (size.width <= 0 || size.height <= 0) return;
  const bool pictureChanged = !anyDrawn_ || !(picture == drawn_);
  if (!pictureChanged && size == drawnSize_) return;  // the canvas holds it already
  if (pictureChanged) drawn_ = picture;
  gpuTables_.For(scaler_.GetScale(), drawn_, size, gpuPicture_);
  gpuPicture_.width = size.width;
  gpuPicture_.height = size.height;
  gpuPicture_.sourceWidth = drawn_.width;
  gpuPicture_.sourceHeight = drawn_.height;
  static_assert(sizeof(drawn_.palette) == 256 * 3, "the colours go as 768 bytes");
  gpuPicture_.indices = static_cast<int32_t>(reinterpret_cast<std::uintptr_t>(drawn_.indices.data()));
  gpuPicture_.palette = static_cast<int32_t>(reinterpret_cast<std::uintptr_t>(drawn_.palette.data()));
  gpuPicture_.pictureChanged = pictureChanged ? 1 : 0;
  browser::DrawOnGpu(gpuPicture_);
  drawnSize_ = size;
  anyDrawn_ = true;
}

}  // namespace web
