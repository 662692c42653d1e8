// A small model of a terminal screen: applies what the terminal front end writes, so tests can
// compare what a terminal would show with the picture that was meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/picture/dac_colours.h"

namespace terminal_model {

// What one cell shows: its upper and lower half.
struct CellColours {
  host::Rgb upper, lower;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// Knows only the sequences the front end is meant to use; anything else is recorded as an error,
// so a test sees a stray byte instead of a silently wrong screen.
class ScreenModel {
 public:
  ScreenModel(int columns, int rows);

  void Feed(std::string_view bytes);

  CellColours Cell(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
  int CellsWritten() const { return cellsWritten_; }  // glyphs drawn since construction
  bool InAlternateScreen() const { return alternate_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool AutoWrap() const { return autoWrap_; }
  bool InSynchronisedFrame() const { return synchronised_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void Csi(std::string_view parameters, char final);
  void Sgr(const std::vector<int>& parameters);
  void Put(bool upperIsForeground, bool blank);

  int columns_, rows_;
  std::vector<CellColours> cells_;
  int row_ = 0, column_ = 0;
  host::Rgb foreground_{170, 170, 170}, background_{0, 0, 0};
  bool alternate_ = false, cursorVisible_ = true, autoWrap_ = true, synchronised_ = false;
  int cellsWritten_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace terminal_model
