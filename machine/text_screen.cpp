// Teletype output into the 80 × 25 text screen.
#include "machine/text_screen.h"

namespace machine {

void TextScreen::Clear() {
  cells_.fill(TextCell{' ', defaultAttribute});
  characters_.fill(' ');
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

std::string_view TextScreen::RowText(int row) const {
  return std::string_view(characters_.data() + row * columns, columns);
}

void TextScreen::LineFeed() {
  if (cursorRow_ < rows - 1) {
    ++cursorRow_;
    return;
  }
  for (int i = 0; i < (rows - 1) * columns; ++i) {
    cells_[i] = cells_[i + columns];
    characters_[i] = characters_[i + columns];
  }
  for (int i = (rows - 1) * columns; i < rows * columns; ++i) {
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
        LineFeed();
        break;
      case '\b':
        if (cursorColumn_ > 0) --cursorColumn_;
        break;
      case '\a':
        break;
      default: {
        const int i = cursorRow_ * columns + cursorColumn_;
        cells_[i] = TextCell{static_cast<uint8_t>(c), attribute};
        characters_[i] = c;
        if (++cursorColumn_ == columns) {
          cursorColumn_ = 0;
          LineFeed();
        }
      }
    }
  }
}

}  // namespace machine
