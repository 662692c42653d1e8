// The recording's progress on standard error, when standard error is a terminal: the share of
// the virtual time done, the wall time spent and the time left, on one line that fits the
// terminal's width.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "machine/clock.h"

namespace host {

// The progress line for a terminal `columns` wide, at most columns - 1 characters so that the
// cursor never reaches the last column (where a terminal would wrap): the bar narrows first,
// then the words go, down to the percentage alone.
std::string ProgressLine(double share, double elapsedSeconds, int columns);

class ProgressBar {
 public:
  // Covers virtual time from `start` to `expectedEnd` (an estimate: the bar waits at 99 % until
  // Finish). Draws nothing unless `stream` is a terminal.
  ProgressBar(machine::Tick start, machine::Tick expectedEnd, std::FILE* stream = stderr);
  ~ProgressBar();  // clears a bar left half-way, so that an error message starts a clean line
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // The recording has reached virtual moment `moment`; redrawn at most ten times a second, at the
  // terminal's width of that moment.
  void Update(machine::Tick moment);
  // Draws 100 % and ends the line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(double share);

  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
  machine::Tick start_;
  machine::Tick expectedEnd_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point lastDrawn_{};
};

}  // namespace host
