// Pacing each refresh to the wall clock, and putting the pictures the schedule shows on the canvas.
#include "web/page/canvas_front_end.h"

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/scaler.h"
#include "machine/keyboard.h"
#include "web/page/browser.h"

namespace web {

namespace {

// The page assumes the common 60 Hz display, as a window learns its own from the desktop.
constexpr std::chrono::nanoseconds displayFramePeriod{16'666'667};

// RGBA bytes in memory, as the canvas's ImageData holds them: a little-endian word 0xAABBGGRR.
uint32_t RgbaWord(host::Rgb colour) {
  return 0xFF000000u | uint32_t{colour.blue} << 16 | uint32_t{colour.green} << 8 | colour.red;
}

}  // namespace

CanvasFrontEnd::CanvasFrontEnd(host::WallClock& clock, host::Filter filter, machine::Tick showFrom)
    : schedule_(clock, displayFramePeriod), scaler_(filter), showFrom_(showFrom) {}

void CanvasFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) {
  nextRefresh_ = refresh + 1;
  if (now < showFrom_) return;
  const host::RefreshSchedule::Verdict verdict = schedule_.AtRefresh(refresh);  // sleeps until its moment
  PollKeys();
  if (verdict != host::RefreshSchedule::Verdict::Show) return;
  Draw(vga, refresh);
  schedule_.Presented();
}

void CanvasFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  Draw(vga, nextRefresh_);
  if (!vga.InTextMode()) return;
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

void CanvasFrontEnd::HoldFinalScreen(const machine::Vga& vga) {
  // Only the cursor changes now: wake at its blink changes alone, every 16 refreshes.
  for (uint64_t refresh = (nextRefresh_ / 16 + 1) * 16;; refresh += 16) {
    schedule_.AtRefresh(refresh);
    Draw(vga, refresh);
    schedule_.Presented();
  }
}

void CanvasFrontEnd::PollKeys() {
  if (browser::TakeBreakPress()) machine::Keyboard::PressBreak();
}

void CanvasFrontEnd::Draw(const machine::Vga& vga, uint64_t refresh) {
  host::TakePicture(vga, host::CursorVisibleAt(refresh), picture_);
  const host::Size own{picture_.width, picture_.height};
  // Nearest, and sharp where it is nearest (a whole multiple): the picture at its own size, which
  // the canvas's CSS enlarges unsmoothed, as the window leaves nearest to the GPU. Otherwise the
  // scaler draws it at the canvas's size in device pixels.
  host::Size size = own;
  if (scaler_.GetFilter() != host::Filter::nearest) {
    const host::Size shown = browser::CanvasDevicePixels();
    if (shown.width > 0 && shown.height > 0 && !host::DrawsAsNearest(scaler_.GetFilter(), own, shown)) size = shown;
  }
  if (anyDrawn_ && size == drawnSize_ && picture_ == drawn_) return;  // the canvas holds it already
  pixels_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  if (size == own) {
    for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = RgbaWord(picture_.palette[i]);
    host::ScaleNearest(picture_, colours_, size, std::as_writable_bytes(std::span(pixels_)),
                       static_cast<std::size_t>(size.width) * sizeof(uint32_t));
  } else {
    scaler_.Draw(picture_, size, scaled_);
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = RgbaWord(scaled_.pixels[i]);
  }
  browser::DrawPicture(pixels_.data(), size.width, size.height, !vga.InTextMode());
  drawn_.width = picture_.width;
  drawn_.height = picture_.height;
  drawn_.indices.swap(picture_.indices);
  drawn_.palette = picture_.palette;
  drawnSize_ = size;
  anyDrawn_ = true;
}

}  // namespace web
