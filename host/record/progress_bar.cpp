// The progress bar: one line redrawn in place with a carriage return.
#include "host/record/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace host {

namespace {

constexpr int barWidth = 30;
constexpr auto redrawInterval = std::chrono::milliseconds(100);

std::string Minutes(double seconds) {
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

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
  drawn_ = false;
}

void ProgressBar::Draw(double share) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
  const int filled = static_cast<int>(share * barWidth);
  std::string line = "\rrecording " + std::to_string(static_cast<int>(share * 100)) + "% [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(barWidth - filled), '.');
  line += "] " + Minutes(elapsed) + " elapsed";
  if (share >= 1.0) {
    line += ", done";
  } else if (share >= 0.01) {
    line += ", " + Minutes(elapsed * (1 - share) / share) + " left";
  }
  line += "\033[K";
  std::fputs(line.c_str(), stream_);
  std::fflush(stream_);
  drawn_ = true;
}

}  // namespace host
