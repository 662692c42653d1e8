// The recording front end: refresh sampling, change detection and the tail.
#include "host/record/recorder.h"

#include <algorithm>
#include <limits>
#include <span>

#include "host/record/pipe_frame.h"
#include "host/record/stop_signals.h"
#include "host/host_error.h"

namespace host {

namespace {

machine::Tick MomentOf(uint64_t refresh) { return refresh * machine::ticksPerRefresh; }

}  // namespace

Recorder::Recorder(int refreshesPerFrame, RecordingSpan span, FrameSink& sink, ProgressBar* progress)
    : refreshesPerFrame_(refreshesPerFrame), span_(span), sink_(sink), progress_(progress) {}

void Recorder::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  ThrowIfStopped();
  nextRefresh_ = refresh + 1;
  if (span_.to && MomentOf(refresh) >= *span_.to) {
    complete_ = true;
    throw machine::ProgramStop{0};
  }
  Consider(vga, refresh);
}

void Recorder::ProgramEnded(const machine::Vga& vga, machine::Tick now, int) {
  const machine::Tick end = std::min(now + span_.tail, span_.to.value_or(std::numeric_limits<machine::Tick>::max()));
  for (uint64_t refresh = nextRefresh_; MomentOf(refresh) < end; ++refresh) {
    ThrowIfStopped();
    Consider(vga, refresh);
  }
  complete_ = true;
}

void Recorder::Consider(const machine::Vga& vga, uint64_t refresh) {
  if (MomentOf(refresh) < span_.from) return;
  if (!firstRefresh_) firstRefresh_ = refresh;
  if ((refresh - *firstRefresh_) % static_cast<uint64_t>(refreshesPerFrame_) != 0) return;
  const bool cursorVisible = CursorVisibleAt(refresh);
  if (TakeChanges(vga, cursorVisible)) {
    TakePicture(vga, cursorVisible, picture_);
    DrawPipeFrame(picture_, frame_);
    ++framesRendered_;
  }
  static_assert(sizeof(Rgb) == 3, "a picture is packed RGB bytes");
  sink_.WriteFrame(std::span(reinterpret_cast<const uint8_t*>(frame_.pixels.data()), frame_.pixels.size() * sizeof(Rgb)));
  ++framesWritten_;
  if (progress_) progress_->Update(MomentOf(refresh));
}

bool Recorder::TakeChanges(const machine::Vga& vga, bool cursorVisible) {
  bool changed = !shown_.valid || shown_.mode != vga.Mode() || shown_.dac != vga.Dac();
  shown_.valid = true;
  shown_.mode = vga.Mode();
  shown_.dac = vga.Dac();
  if (!vga.InTextMode()) {
    const auto pixels = vga.Pixels();
    if (changed || !std::equal(pixels.begin(), pixels.end(), shown_.pixels.begin())) {
      std::copy(pixels.begin(), pixels.end(), shown_.pixels.begin());
      changed = true;
    }
    return changed;
  }
  const machine::TextScreen& text = vga.Text();
  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    for (int column = 0; column < machine::TextScreen::columns; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      machine::TextCell& kept = shown_.cells[static_cast<std::size_t>(row * machine::TextScreen::columns + column)];
      if (kept.character != cell.character || kept.attribute != cell.attribute) {
        kept = cell;
        changed = true;
      }
    }
  }
  if (shown_.cursorRow != text.CursorRow() || shown_.cursorColumn != text.CursorColumn() ||
      shown_.cursorVisible != cursorVisible) {
    shown_.cursorRow = text.CursorRow();
    shown_.cursorColumn = text.CursorColumn();
    shown_.cursorVisible = cursorVisible;
    changed = true;
  }
  return changed;
}

}  // namespace host
