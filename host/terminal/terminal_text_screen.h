// The machine's text screen as the terminal's own text, as a loop shows it between passes.
#pragma once

#include <string>

#include "machine/text_screen.h"

namespace host::terminal {

// Appends what makes a terminal of columns × rows show `text` as text: the screen cleared in the
// terminal's own colours, each row's characters from the top-left corner (what does not fit is
// cut off; a character outside printable ASCII is a blank), and the cursor shown at the text
// cursor, where the console's echo of the next text lands.
void AppendTextScreen(const machine::TextScreen& text, int columns, int rows, std::string& out);

// Moves the terminal's cursor to the text cursor (kept inside columns × rows) and shows it.
void AppendTextCursor(const machine::TextScreen& text, int columns, int rows, std::string& out);

}  // namespace host::terminal
