// The progress bar: one line redrawn in place with a carriage return, as wide as the terminal.
#include "host/record/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace host {

namespace {

// Turns the virtual time reached into a one-line display. Update limits how often it draws and
// works out the share done, Draw adds the wall time and the terminal's width, and ProgressLine
// builds the text from those numbers alone. The drawn_ flag ties the calls together: it lets the
// first update through at once, and tells the destructor whether a line is left to clear.
constexpr int widestBar = 30, narrowestBar = 10;
constexpr int assumedColumns = 80;  // when the terminal does not say
constexpr auto redrawInterval = std::chrono::milliseconds(100);

std::string Minutes(double seconds) {
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string Bar(double share, int width) {
  const int filled = std::clamp(static_cast<int>(share * width), 0, width);
  std::string bar(static_cast<std::size_t>(width) + 2, '.');
  bar.front() = '[';
  bar.back() = ']';
  std::fill_n(bar.begin() + 1, filled, '#');
  return bar;
}

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return assumedColumns;
  return size.ws_col;
}

}  // namespace

std::string ProgressLine(double share, double elapsedSeconds, int columns) {
  // Cut off, not rounded, so 0.999 still reads 99%.
  std::string percent = std::to_string(static_cast<int>(share * 100));
  percent += '%';
  std::string left;
  if (share >= 1.0) {
    left = "done";
  } else if (share >= 0.01) {
    // Assumes the rest goes at the average pace so far: 30 s spent at a share of 0.25 gives 30 ×
    // 0.75 / 0.25 = 90 s, shown as 1:30 left. Below one percent no time left is given.
    left = Minutes(elapsedSeconds * (1 - share) / share);
    left += " left";
  }
  std::string times = Minutes(elapsedSeconds);
  times += " elapsed";
  if (!left.empty()) times.append(", ").append(left);
  std::string head = "recording ";
  head += percent;
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 0));
  // From the fullest to the barest; the first that fits is drawn.
  for (const std::string* words : {&times, &left}) {
    // At 25% with "0:30 elapsed, 1:30 left" the fixed part is 13 + 3 + 24 = 40 characters: 80
    // columns leave room for the full bar of 30, 60 columns for one of 19, and at 50 the elapsed
    // time is dropped.
    const std::size_t fixed = head.size() + 3 + (words->empty() ? 0 : 1 + words->size());  // spaces, brackets
    if (fixed + narrowestBar > room) continue;
    const int width = static_cast<int>(std::min<std::size_t>(widestBar, room - fixed));
    std::string line = head;
    line += ' ';
    line += Bar(share, width);
    if (!words->empty()) line.append(" ").append(*words);
    return line;
  }
  std::string withLeft = head;
  if (!left.empty()) withLeft.append(", ").append(left);
  for (const std::string* line : {&withLeft, &head, &percent}) {
    if (line->size() <= room) return *line;
  }
  return percent.substr(0, room);
}

// The end is put at least one tick past the start, so that Update does not divide by zero.
ProgressBar::ProgressBar(machine::Tick start, machine::Tick expectedEnd, std::FILE* stream)
    : stream_(stream), enabled_(isatty(fileno(stream)) == 1), start_(start),
      expectedEnd_(std::max(expectedEnd, start + 1)) {}

ProgressBar::~ProgressBar() {
  if (drawn_) std::fputs("\r\033[K", stream_);
}

void ProgressBar::Update(machine::Tick moment) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - lastDrawn_ < redrawInterval) return;
  lastDrawn_ = now;
  const double done = moment > start_ ? static_cast<double>(moment - start_) : 0.0;
  Draw(std::min(0.99, done / static_cast<double>(expectedEnd_ - start_)));
}

void ProgressBar::Finish() {
  if (!enabled_) return;
  Draw(1.0);
  std::fputc('\n', stream_);
  // The line is now finished output, so the destructor must not clear what follows it.
  drawn_ = false;
}

void ProgressBar::Draw(double share) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
  // Measured at each redraw, so that a resized terminal gets a line of its new width.
  const std::string line = ProgressLine(share, elapsed, TerminalColumns(stream_));
  std::fputc('\r', stream_);
  std::fputs(line.c_str(), stream_);
  std::fputs("\033[K", stream_);
  std::fflush(stream_);
  drawn_ = true;
}

}  // namespace host
