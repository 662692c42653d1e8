// The terminal screen model: cursor moves, colours, half blocks and the private modes used.
#include "tests/support/screen_model.h"

#include <algorithm>
#include <cstdlib>

#include "host/terminal/terminal_colours.h"

namespace terminal_model {

namespace {

// Turns terminal output into a grid of cells and a list of errors. Feed cuts the bytes into
// control sequences and glyphs; Csi moves the cursor and switches modes, Sgr sets the current
// colours, and Put paints the cell under the cursor with them and steps on. Cursor, colours and
// modes last from one Feed to the next, but a partly received sequence does not, so each call must
// end on a sequence boundary.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // With `<=` an empty string or a trailing semicolon still yields a field, read as 0: "" gives
  // {0} and "5;" gives {5, 0}. The list is therefore never empty, which Csi needs when it reads
  // numbers[0].
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    numbers.push_back(std::atoi(std::string(parameters.substr(start, end - start)).c_str()));
    start = end + 1;
  }
  return numbers;
}

}  // namespace

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows), CellColours{}) {}

void ScreenModel::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x18) {  // CAN: nothing to cancel between whole sequences
      ++i;
    } else if (byte == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        errors_.push_back("an escape that is no control sequence at byte " + std::to_string(i));
        return;
      }
      // Parameters run up to the final byte, the first one from 0x40 to 0x7e: in "\x1b[2;5H" they
      // are "2;5" and the final byte is H.
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      if (end == bytes.size()) {
        errors_.push_back("an unfinished control sequence at byte " + std::to_string(i));
        // Without a final byte there is no telling where the glyphs resume, so the rest is
        // dropped.
        return;
      }
      Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (bytes.substr(i, 3) == "\u2580") {
      // The half blocks take three bytes in UTF-8 but fill one cell. The upper one shows the
      // foreground above the background, the lower one the reverse.
      Put(true, false);
      i += 3;
    } else if (bytes.substr(i, 3) == "\u2584") {
      Put(false, false);
      i += 3;
    } else if (byte == ' ') {
      Put(true, true);
      ++i;
    } else {
      errors_.push_back("an unexpected byte " + std::to_string(byte) + " at " + std::to_string(i));
      ++i;
    }
  }
}

void ScreenModel::Csi(std::string_view parameters, char final) {
  if (!parameters.empty() && parameters[0] == '?') {
    const int mode = std::atoi(std::string(parameters.substr(1)).c_str());
    const bool on = final == 'h';
    if (final != 'h' && final != 'l') errors_.push_back("a private mode sequence ending in " + std::string(1, final));
    if (mode == 1049) {
      alternate_ = on;
      // Entering the alternate screen blanks the grid. Leaving it only clears the flag: there is
      // one grid, and earlier contents are not brought back.
      if (on) std::fill(cells_.begin(), cells_.end(), CellColours{});
    } else if (mode == 25) {
      cursorVisible_ = on;
    } else if (mode == 7) {
      autoWrap_ = on;
    } else if (mode == 2026) {
      // As a terminal that knows the mode: an end without a start is a fault it reports.
      if (!on && !synchronised_) errors_.push_back("a synchronised frame ended that was never begun");
      synchronised_ = on;
    } else {
      errors_.push_back("an unknown private mode " + std::to_string(mode));
    }
    return;
  }
  const std::vector<int> numbers = Numbers(parameters);
  switch (final) {
    case 'H':
      // Positions are sent counting from 1, and a missing or zero one means 1: "3;5" gives row_ 2
      // and column_ 4. Clamping keeps Put inside cells_.
      row_ = std::clamp((numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1) - 1, 0, rows_ - 1);
      column_ = std::clamp((numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1) - 1, 0, columns_ - 1);
      break;
    case 'C':
      // A count of 0 moves one column, and the move stops at the last column.
      column_ = std::min(column_ + std::max(numbers[0], 1), columns_ - 1);
      break;
    case 'm':
      Sgr(numbers);
      break;
    default:
      errors_.push_back("an unknown control sequence ending in " + std::string(1, final));
  }
}

// Applies the codes from left to right, with `i` skipping the arguments of extended colours:
// "38;5;196" is one colour, not three codes. A 38 or 48 with too few arguments ends up as an
// error, and the numbers after it are then read as codes of their own. An empty sequence arrives
// as {0} and resets the colours.
void ScreenModel::Sgr(const std::vector<int>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int code = numbers[i];
    if (code == 0) {
      foreground_ = {170, 170, 170};
      background_ = {0, 0, 0};
    } else if ((code == 38 || code == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      const host::Rgb colour = host::terminal::Xterm256Colour(static_cast<uint8_t>(numbers[i + 2]));
      (code == 38 ? foreground_ : background_) = colour;
      i += 2;
    } else if ((code == 38 || code == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      const host::Rgb colour{static_cast<uint8_t>(numbers[i + 2]), static_cast<uint8_t>(numbers[i + 3]),
                             static_cast<uint8_t>(numbers[i + 4])};
      (code == 38 ? foreground_ : background_) = colour;
      i += 4;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      // The bright codes map to colours 8 to 15: 31 gives 1 and 93 gives 11.
      foreground_ = host::terminal::Text16Colour(static_cast<uint8_t>(code >= 90 ? code - 90 + 8 : code - 30));
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
      background_ = host::terminal::Text16Colour(static_cast<uint8_t>(code >= 100 ? code - 100 + 8 : code - 40));
    } else {
      errors_.push_back("an unknown graphic rendition " + std::to_string(code));
    }
  }
}

void ScreenModel::Put(bool upperIsForeground, bool blank) {
  CellColours& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
  if (blank) {
    cell = {background_, background_};
  } else {
    cell = upperIsForeground ? CellColours{foreground_, background_} : CellColours{background_, foreground_};
  }
  ++cellsWritten_;
  // In the last column the cursor stays put, so a further glyph overwrites the same cell. With
  // automatic margins on, a terminal could wrap or scroll there, hence the error.
  if (column_ + 1 < columns_) {
    ++column_;
  } else if (autoWrap_) {
    errors_.push_back("a write into the last column with automatic margins on");
  }
}

}  // namespace terminal_model
