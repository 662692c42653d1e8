// The terminal as the player's driver: pacing, dropping and drawing the refreshes; the hand-back in text mode.
#include "host/terminal/terminal_front_end.h"

#include <algorithm>
#include <ranges>
#include <chrono>
#include <string>
#include <utility>

#include "host/picture/indexed_picture.h"
#include "host/player/wrapped_lines.h"
#include "host/terminal/escape_text.h"
#include "host/terminal/terminal_text_screen.h"

namespace host::terminal {

namespace {

// A terminal that takes up to this long for one frame (a slow link) keeps real time by dropping
// the refreshes it missed; a longer stall (a suspended laptop) moves the pacing on instead, and so
// does a stop and continue (Ctrl-Z, fg), however short.
constexpr std::chrono::milliseconds longestCatchUp{1000};
// Between the passes of a loop the credit line stays up this long.
constexpr std::chrono::milliseconds endingHold{3000};
// How long the terminal has to answer the queries: long enough for a slow link.
constexpr std::chrono::milliseconds answerLimit{1000};
// At the hand-back, how long the rest of an answer already begun may take.
constexpr std::chrono::milliseconds answerRestLimit{100};

// The whole screen black (colour 16 is black in every 256-colour terminal), the colours reset.
constexpr std::string_view blackScreen = "\x1b[48;5;16m\x1b[2J\x1b[0m";
constexpr std::string_view blackCells = "\x1b[48;5;16m";

bool PixelSizeKnown(const TerminalScreen::Size& size, const TerminalReport& report) {
  return (size.pixelWidth > 0 && size.pixelHeight > 0) || report.cellSize || report.textArea;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(int fd, host::WallClock& clock, TerminalSettings settings)
    : screen_(fd),
      keys_(fd, clock),
      clock_(clock),
      pacer_(std::in_place, clock, longestCatchUp),
      graphics_(settings.graphics),
      scale_(settings.scale),
      loop_(settings.loop),
      encoder_(settings.colours),
      sixel_(assumedColourRegisters) {
  if (graphics_ != TerminalGraphics::blocks) {
    report_ = DetectTerminal(fd, answerLimit);
    graphics_ = ChooseGraphics(graphics_, report_, PixelSizeKnown(screen_.Measure(), report_));
    if (report_.textArea && !report_.cellSize) {
      // The text area as it is now, in cells: after a resize the cell keeps its size.
      const TerminalScreen::Size cells = screen_.Measure();
      report_.cellSize = Size{report_.textArea->width / cells.columns, report_.textArea->height / cells.rows};
    }
    sixel_ = SixelEncoder(report_.colourRegisters.value_or(assumedColourRegisters));
    keys_.Unread(report_.otherInput);  // keys typed while the terminal was asked: the player's, in order
  }
  TerminalScreen::SetPictureRemoval(graphics_ == TerminalGraphics::kitty ? kittyRemoval : std::string_view{});
}

TerminalFrontEnd::~TerminalFrontEnd() {
  try {
    HandBack();
  } catch (...) {
    // Out of memory for the last read: the screen's own destructor still hands the terminal back.
  }
}

void TerminalFrontEnd::HandBack() {
  // The player's modes are still on (keys one by one): an answer that came after the queries'
  // limit is read now, not left in the line the shell reads next.
  if (screen_.InAlternateScreen()) keys_.DropAnswers(report_.asked && !report_.answered, answerRestLimit);
  screen_.Leave();
}

bool TerminalFrontEnd::Pace(uint64_t refresh, bool afresh) {
  if (TerminalScreen::TakeRepaint()) {
    pacer_.emplace(clock_, longestCatchUp);  // anchored afresh at this refresh
    repaint_ = true;
  }
  if (afresh) pacer_->Restart();
  const bool onTime = pacer_->WaitFor(refresh * machine::ticksPerRefresh);
  if (!onTime || (screen_.InAlternateScreen() && !screen_.Writable())) {
    ++counts_.dropped;
    return false;
  }
  return true;
}

bool TerminalFrontEnd::Shows(const machine::Vga& vga) {
  if (vga.InTextMode() && !loop_) {
    HandBack();
    return false;
  }
  if (!vga.InTextMode()) {
    text_.reset();
    return true;
  }
  text_ = vga.Text();
  if (!textShown_ && screen_.InAlternateScreen()) {
    // At the switch itself, before the program writes: its text, echoed to the terminal as it
    // comes, lands at the cursor, over the text screen's own cells.
    output_.clear();
    const std::vector<std::string> lines = overlay_;
    DrawText(lines, true);
    if (!output_.empty()) screen_.Write(output_);
    counts_.bytes += output_.size();
  }
  return true;
}

std::optional<FinalScreen> TerminalFrontEnd::ProgramEnded(const machine::Vga& vga, int) {
  if (!loop_ || !screen_.InAlternateScreen()) {
    HandBack();
    return std::nullopt;
  }
  if (vga.InTextMode()) text_ = vga.Text();  // with what the program wrote last
  return FinalScreen{endingHold, false, {}};  // between passes: the text screen in the alternate screen, keys still read
}

void TerminalFrontEnd::ReadKeys(KeyQueue& queue) {
  if (!screen_.InAlternateScreen()) return;  // the user's own screen: keys stay theirs
  for (const PlayerKey key : keys_.Take()) queue.Push(HostKey{HostKey::Kind::Key, key, std::nullopt, false});
}

bool TerminalFrontEnd::NeedsRedraw() {
  if (TerminalScreen::TakeRepaint()) repaint_ = true;
  if (TerminalScreen::TakeResize()) measureNext_ = true;
  return repaint_ || measureNext_;
}

void TerminalFrontEnd::Draw(const IndexedPicture& picture, std::span<const std::string> lines) {
  if (TerminalScreen::TakeRepaint()) repaint_ = true;
  bool measure = TerminalScreen::TakeResize() || std::exchange(measureNext_, false);
  const bool repaint = std::exchange(repaint_, false);
  if (!screen_.InAlternateScreen()) {
    screen_.Enter();
    measure = true;
  }
  output_.clear();
  if (text_) {
    DrawText(lines, measure || repaint);
  } else {
    if (std::exchange(textShown_, false)) {
      // Out of the text screen: the cursor hidden again, and every cell drawn afresh (half blocks
      // write each cell of the terminal, pixels clear it to black first).
      output_ += "\x1b[?25l";
      measure = true;
    }
    DrawPicture(picture, lines, measure, repaint);
  }
  if (!output_.empty()) screen_.Write(output_);
  ++counts_.drawn;
  counts_.bytes += output_.size();
}

void TerminalFrontEnd::DrawText(std::span<const std::string> lines, bool redraw) {
  const TerminalScreen::Size size = screen_.Measure();
  std::string state;
  for (int row = 0; row < machine::TextScreen::rows; ++row) state += text_->RowText(row);
  for (const int value : {text_->CursorRow(), text_->CursorColumn(), size.columns, size.rows}) {
    state += ';';
    AppendNumber(state, value);
  }
  if (textShown_ && !redraw && state == shownText_ && std::ranges::equal(lines, overlay_)) return;
  // A kitty image lies under the text: it goes, and comes back with the next picture.
  if (!textShown_ && graphics_ == TerminalGraphics::kitty) output_ += kittyRemoval;
  shownValid_ = false;
  AppendTextScreen(*text_, size.columns, size.rows, output_);
  if (!lines.empty()) {
    WriteOverlay(lines, size.columns, size.rows);
    AppendTextCursor(*text_, size.columns, size.rows, output_);
  } else {
    overlay_.clear();
  }
  textShown_ = true;
  shownText_ = std::move(state);
}

void TerminalFrontEnd::DrawPicture(const IndexedPicture& picture, std::span<const std::string> lines, bool measure,
                                   bool repaint) {
  picture_ = picture;
  if (graphics_ == TerminalGraphics::blocks) {
    // The cells under the last frame's lines show the picture again; this frame's go over it.
    for (std::size_t row = 0; row < overlay_.size(); ++row) {
      encoder_.Forget(static_cast<int>(row), 0, static_cast<int>(overlay_[row].size()) + 2);
    }
    DrawCells(measure, repaint);
    WriteOverlay(lines, fit_.columns, fit_.rows);
  } else {
    const bool linesChanged = !std::ranges::equal(lines, overlayLines_);
    if (linesChanged && !measure && !repaint) {
      // The last frame's lines are blanked; a sixel image drawn over them again, a kitty one
      // shows through (it lies under the text).
      for (std::size_t row = 0; row < overlay_.size(); ++row) {
        MoveTo(output_, static_cast<int>(row), 0);
        output_ += blackCells;
        output_.append(overlay_[row].size() + 2, ' ');
        output_ += "\x1b[0m";
      }
      if (graphics_ == TerminalGraphics::sixel && !overlay_.empty()) shownValid_ = false;
    }
    const bool drawn = DrawPixels(measure, repaint);
    if (drawn || linesChanged) {
      WriteOverlay(lines, textArea_.columns, textArea_.rows - (graphics_ == TerminalGraphics::sixel ? 1 : 0));
    }
  }
}

void TerminalFrontEnd::WriteOverlay(std::span<const std::string> lines, int columns, int rows) {
  overlayLines_.assign(lines.begin(), lines.end());
  // A space either side of each line on its band; what is wider wraps onto the next rows.
  const auto room = static_cast<std::size_t>(std::max(columns - 2, 0));
  overlay_ = WrappedLines(lines, room);
  if (overlay_.size() > static_cast<std::size_t>(std::max(rows, 0))) overlay_.resize(static_cast<std::size_t>(std::max(rows, 0)));
  for (std::size_t row = 0; row < overlay_.size(); ++row) {
    MoveTo(output_, static_cast<int>(row), 0);
    output_ += "\x1b[0;1;33;40m " + overlay_[row] + " \x1b[0m";
  }
}

void TerminalFrontEnd::DrawCells(bool measure, bool repaint) {
  if (measure) {
    const TerminalScreen::Size size = screen_.Measure();
    fit_ = FitPicture(size.columns, size.rows, size.cell);
    encoder_.Reset(size.columns, size.rows);
  } else if (repaint) {
    encoder_.Reset(fit_.columns, fit_.rows);
  }
  DrawOnCanvas(picture_, fit_, canvas_);
  encoder_.Encode(canvas_, output_);
}

PixelArea TerminalFrontEnd::MeasurePixels() const {
  const TerminalScreen::Size size = screen_.Measure();
  PixelArea area{size.columns, size.rows, assumedCell, std::nullopt};
  if (size.pixelWidth >= size.columns && size.pixelHeight >= size.rows) {
    area.cell = Size{size.pixelWidth / size.columns, size.pixelHeight / size.rows};
  } else if (report_.cellSize) {
    area.cell = *report_.cellSize;
  }
  if (graphics_ == TerminalGraphics::sixel) area.largestImage = report_.largestSixel;
  // However large the terminal says it or its cells are, the image stays one that memory holds
  // and a 4K screen could show in full.
  constexpr int largestCell = 512, largestImage = 4096;
  area.cell = Size{std::min(area.cell.width, largestCell), std::min(area.cell.height, largestCell)};
  const Size cap = area.largestImage.value_or(Size{largestImage, largestImage});
  area.largestImage = Size{std::min(cap.width, largestImage), std::min(cap.height, largestImage)};
  return area;
}

bool TerminalFrontEnd::DrawPixels(bool measure, bool repaint) {
  const bool sixel = graphics_ == TerminalGraphics::sixel;
  if (measure || repaint) {
    textArea_ = screen_.Measure();
    // A sixel image that reaches the last row scrolls the screen: that row stays empty.
    placement_ = PlacePicture(MeasurePixels(), sixel ? 1 : 0, sixel);
    output_ += blackScreen;
    shownValid_ = false;
  }
  if (shownValid_ && picture_ == shownPicture_) return false;
  shownPicture_ = picture_;
  shownValid_ = true;
  if (placement_.size.width == 0) return true;

  DrawPixelImage(picture_, scale_, placement_.size, image_);
  output_ += beginFrame;
  MoveTo(output_, placement_.row, placement_.column);
  if (sixel) {
    sixel_.Encode(image_, placement_.covered, output_);
  } else {
    kitty_.Encode(image_, placement_.xOffset, placement_.yOffset, output_);
  }
  output_ += endFrame;
  return true;
}

}  // namespace host::terminal
