// Pacing each refresh to the animation frames, and putting the pictures the schedule shows on the canvas.
#include "web/page/canvas_front_end.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/scaler.h"
#include "host/player/key_help.h"
#include "machine/keyboard.h"
#include "web/page/browser.h"

namespace web {

namespace {

// Paused, the page looks at its keys this often.
constexpr std::chrono::milliseconds longestHoldWait{50};

// RGBA bytes in memory, as the canvas's ImageData holds them: a little-endian word 0xAABBGGRR.
uint32_t RgbaWord(host::Rgb colour) {
  return 0xFF000000u | uint32_t{colour.blue} << 16 | uint32_t{colour.green} << 8 | colour.red;
}

}  // namespace

CanvasFrontEnd::CanvasFrontEnd(host::WallClock& clock, host::Scale scale)
    : clock_(clock), scaler_(scale) {}

void CanvasFrontEnd::PassStarted() { browser::PassStarted(); }

void CanvasFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  nextRefresh_ = refresh + 1;
  if (player_->CatchingUp(refresh)) return;  // flat out to a seek's refresh (or ?from=): no wait, nothing drawn
  if (player_->PacingEpoch() != pacingEpoch_) {
    pacingEpoch_ = player_->PacingEpoch();
    schedule_.Restart();
  }
  if (!player_->Paused()) {
    // Waits for the animation frame the refresh is due by, unless a newer one is due already.
    const host::FrameSchedule::Verdict verdict = schedule_.AtRefresh(refresh);
    PollKeys();
    if (!player_->Paused()) {
      ShowPlayerState();
      if (verdict != host::FrameSchedule::Verdict::Show) return;
      Draw(vga, refresh);
      player_->Shown(refresh);
      return;
    }
  }
  // Paused (a key just now, a step, a seek that stays paused): this refresh is shown, then held.
  Draw(vga, refresh);
  player_->Shown(refresh);
  HoldPaused(vga, refresh);
}

void CanvasFrontEnd::HoldPaused(const machine::Vga& vga, uint64_t refresh) {
  while (player_->Holding()) {
    ShowPlayerState();
    auto wait = longestHoldWait;
    if (const auto change = player_->OverlayChangesAt()) {
      wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*change - clock_.Now()),
                        std::chrono::milliseconds(1), longestHoldWait);
    }
    browser::Sleep(static_cast<double>(wait.count()));
    PollKeys();
    Draw(vga, refresh);  // the canvas may have changed its size meanwhile
  }
  ShowPlayerState();
  schedule_.Restart();  // real time goes on from the moment play resumes
}

void CanvasFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int exitCode) {
  Draw(vga, nextRefresh_);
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
  browser::ProgramEnded(exitCode);
  // Only the cursor changes now (Draw leaves the canvas alone otherwise); the player's keys are
  // taken at every refresh, and a seek leaves from here.
  for (uint64_t refresh = nextRefresh_ + 1;; ++refresh) {
    const host::FrameSchedule::Verdict verdict = schedule_.AtRefresh(refresh);
    PollKeys();
    ShowPlayerState();
    if (verdict == host::FrameSchedule::Verdict::Show) Draw(vga, refresh);
  }
}

void CanvasFrontEnd::PollKeys() {
  if (browser::TakeBreakPress()) machine::Keyboard::PressBreak();
  while (const std::optional<host::PlayerKey> key = browser::TakePlayerKey()) player_->Press(*key);
}

void CanvasFrontEnd::ShowPlayerState() {
  std::string overlay;
  for (const std::string& line : player_->OverlayLines(clock_.Now())) overlay += line + '\n';
  if (player_->HelpShown()) {
    for (const std::string& line : host::ShownKeyLines(host::KeyScope::Page)) overlay += line + '\n';
  }
  if (!overlay.empty()) overlay.pop_back();
  if (overlay != overlay_) {
    overlay_ = overlay;
    browser::ShowOverlay(overlay_);
  }
  if (std::string title = player_->Title(); title != title_) {
    title_ = std::move(title);
    browser::ShowTitle(title_);
  }
  if (player_->Paused() != pausedShown_) {
    pausedShown_ = player_->Paused();
    browser::ShowPaused(pausedShown_);
  }
}

void CanvasFrontEnd::Draw(const machine::Vga& vga, uint64_t refresh) {
  host::TakePicture(vga, host::CursorVisibleAt(refresh), picture_);
  const host::Size own{picture_.width, picture_.height};
  // Nearest, and sharp where it is nearest (a whole multiple): the picture at its own size, which
  // the canvas's CSS enlarges unsmoothed, as the window leaves nearest to the GPU. Otherwise the
  // scaler draws it at the canvas's size in device pixels.
  host::Size size = own;
  if (scaler_.GetScale() != host::Scale::nearest) {
    const host::Size shown = browser::CanvasDevicePixels();
    if (shown.width > 0 && shown.height > 0 && !host::DrawsAsNearest(scaler_.GetScale(), own, shown)) size = shown;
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
