// The recording's progress line at every terminal width: it never reaches the last column (where
// the terminal would wrap it onto a new line at each redraw), and keeps what matters most.
#include <gtest/gtest.h>

#include <string>

#include "host/record/progress_bar.h"

namespace {

TEST(ProgressLine, FitsEachWidthDroppingTheLeastImportantFirst) {
  const struct {
    int columns;
    const char* line;
  } cases[] = {
      {120, "recording 42% [############..................] 0:05 elapsed, 0:07 left"},
      {80, "recording 42% [############..................] 0:05 elapsed, 0:07 left"},
      {60, "recording 42% [#######............] 0:05 elapsed, 0:07 left"},  // the bar narrows
      {40, "recording 42% [#####........] 0:07 left"},  // the elapsed time goes
      {30, "recording 42%, 0:07 left"},                                        // then the bar
      {20, "recording 42%"},
      {4, "42%"},
      {1, ""},
  };
  for (const auto& c : cases) {
    const std::string line = host::ProgressLine(0.42, 5.0, c.columns);
    EXPECT_EQ(line, c.line) << c.columns << " columns";
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << c.columns << " columns";
  }
}

TEST(ProgressLine, SaysDoneAtTheEndAndNoEstimateAtTheStart) {
  EXPECT_EQ(host::ProgressLine(1.0, 65.0, 80), "recording 100% [##############################] 1:05 elapsed, done");
  EXPECT_EQ(host::ProgressLine(0.0, 0.2, 80), "recording 0% [..............................] 0:00 elapsed");
}

}  // namespace
