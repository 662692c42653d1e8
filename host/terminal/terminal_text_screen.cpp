// Text screen rows as plain characters in the terminal's default colours.
#include "host/terminal/terminal_text_screen.h"

#include <algorithm>
#include <string_view>

#include "host/terminal/escape_text.h"

namespace host::terminal {

namespace {

// What a text cell's character shows as: printable ASCII as it is, anything else as a blank.
char Shown(char c) { return c > 0x20 && c <= 0x7e ? c : ' '; }

}  // namespace

void AppendTextScreen(const machine::TextScreen& text, int columns, int rows, std::string& out) {
  out += "\x1b[0m\x1b[2J";
  const int shownRows = std::min(rows, machine::TextScreen::rows);
  const int shownColumns = std::min(columns, machine::TextScreen::columns);
  for (int row = 0; row < shownRows; ++row) {
    std::string_view characters = text.RowText(row).substr(0, static_cast<std::size_t>(std::max(shownColumns, 0)));
    while (!characters.empty() && Shown(characters.back()) == ' ') characters.remove_suffix(1);
    if (characters.empty()) continue;
    MoveTo(out, row, 0);
    for (const char c : characters) out += Shown(c);
  }
  AppendTextCursor(text, columns, rows, out);
}

void AppendTextCursor(const machine::TextScreen& text, int columns, int rows, std::string& out) {
  MoveTo(out, std::clamp(text.CursorRow(), 0, std::max(rows - 1, 0)), std::clamp(text.CursorColumn(), 0, std::max(columns - 1, 0)));
  out += "\x1b[?25h";
}

}  // namespace host::terminal
