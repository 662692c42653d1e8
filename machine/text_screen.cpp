// Teletype output into the 80 × 25 text screen.
#include "machine/text_screen.h"

namespace machine {

// Keeps the screen as two parallel arrays, cells with attributes and bare characters, which must
// change together. Write puts text at the cursor and calls LineFeed to move down or scroll.
void TextScreen::Clear() {
  cells_.fill(TextCell{' ', defaultAttribute});
  characters_.fill(' ');
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

std::string_view TextScreen::RowText(int row) const {
  // A view, not a copy: later output changes what it shows.
  return std::string_view(characters_.data() + row * columns, columns);
}

void TextScreen::LineFeed() {
  if (cursorRow_ < rows - 1) {
    ++cursorRow_;
    return;
  }
  constexpr auto rowCells = static_cast<std::size_t>(columns), screenCells = rows * rowCells;
  // Ascending order reads each row before it is overwritten.
  for (std::size_t i = 0; i < screenCells - rowCells; ++i) {
    cells_[i] = cells_[i + rowCells];
    characters_[i] = characters_[i + rowCells];
  }
  for (std::size_t i = screenCells - rowCells; i < screenCells; ++i) {
    cells_[i] = TextCell{' ', defaultAttribute};
    characters_[i] = ' ';
  }
}

void TextScreen::Write(std::string_view text, uint8_t attribute) {
  for (const char c : text) {
    switch (c) {
      case '\r':
        cursorColumn_ = 0;
        break;
      case '\n':
        // The column stays, so a new line from the left edge needs CR too.
        LineFeed();
        break;
      case '\b':
        if (cursorColumn_ > 0) --cursorColumn_;
        break;
      case '\a':
        break;
      default: {
        const auto i = static_cast<std::size_t>(cursorRow_ * columns + cursorColumn_);
        cells_[i] = TextCell{static_cast<uint8_t>(c), attribute};
        characters_[i] = c;
        // Wraps at once, so the column never rests at 80.
        if (++cursorColumn_ == columns) {
          cursorColumn_ = 0;
          LineFeed();
        }
      }
    }
  }
}

}  // namespace machine
