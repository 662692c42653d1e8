// The 80 × 25 colour text screen: character and attribute cells, and the BIOS cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace machine {

struct TextCell {
  uint8_t character;  // code page 437
  uint8_t attribute;  // low nibble foreground, high nibble background (bit 7 blink)
};

class TextScreen {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;
  static constexpr uint8_t defaultAttribute = 0x07;  // light grey on black

  // Blanks every cell and homes the cursor, as the BIOS mode switch to 03h does.
  void Clear();

  // Teletype output at the cursor: CR, LF and BS move it, other bytes are drawn; the screen
  // scrolls up one row when the cursor passes the bottom.
  void Write(std::string_view text, uint8_t attribute = defaultAttribute);

  const TextCell& Cell(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns + column)]; }
  std::string_view RowText(int row) const;  // the characters of one row, trailing blanks included
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }

 private:
  void LineFeed();

  std::array<TextCell, columns * rows> cells_{};
  std::array<char, columns * rows> characters_{};  // mirror of cells_ for RowText
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace machine
