// What the terminal draws: asking it (the queries, and reading their answers before the show
// starts), and what its environment says of its colours and its character set.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/picture/picture_placement.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_graphics.h"

namespace host::terminal {

// What the terminal answered.
struct TerminalReport {
  bool asked = false;                  // the queries went out
  bool answered = false;               // the device attributes came back in time
  bool sixel = false;                  // device attribute 4
  bool kitty = false;                  // the kitty graphics query was answered OK
  std::optional<int> colourRegisters;  // sixel's colour registers (XTSMGRAPHICS)
  std::optional<Size> largestSixel;    // the largest sixel image it takes (XTSMGRAPHICS)
  std::optional<Size> textArea;        // its text area in pixels (CSI 14 t)
  std::optional<Size> cellSize;        // one cell in pixels (CSI 16 t)
  // What else was read meanwhile, as typed (the user's keys), with the start of an answer that the
  // limit cut off: the key reader's, before what it reads itself.
  std::string otherInput;
};

// The queries, in two rounds, since a terminal may complain of what it does not parse (kitty logs
// a parse error for each XTSMGRAPHICS query). First, to every terminal: kitty's graphics query (a
// 1 × 1 image it only checks; an APC string, which the others pass over), the text area and cell
// in pixels, and last the primary device attributes, which every terminal answers, after the
// others since terminals answer in order.
inline constexpr std::string_view detectionQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[14t"
    "\x1b[16t"
    "\x1b[c";
// Then, only to a terminal whose attributes have 4 (sixel): the colour registers and the largest
// sixel image (XTSMGRAPHICS), with the attributes again to end the round.
inline constexpr std::string_view sixelQueries =
    "\x1b[?1;1;0S"
    "\x1b[?2;1;0S"
    "\x1b[c";

// What to ask once the answers so far are in `report`: the sixel queries when the first round's
// attributes have 4 and those queries have not been answered yet, else nothing.
std::string_view FollowingQueries(const TerminalReport& report);

// Reads the answers in `bytes` (all that came so far) into `report`. True once the device
// attributes' answer is among them: nothing more is owed. Anything else is ignored.
bool ReadAnswers(std::string_view bytes, TerminalReport& report);

// Sends the queries to the terminal on `fd`, round by round, and reads each round's answers up
// to its device attributes, for at most `limit` in all, with the echo and line editing off meanwhile, so that no answer shows or
// is left for the shell even on a slow link. Keys typed meanwhile are kept apart from the answers
// (`otherInput`). Keyboard signals (and SIGHUP, SIGTERM) wait until the terminal's modes are back;
// any other fatal signal gives them back before it ends the program. Asks nothing (an unanswered
// report) when `fd` is no terminal or the process is in the background of it.
TerminalReport DetectTerminal(int fd, std::chrono::milliseconds limit);

// The graphics to use: an explicit choice as it is; automatic takes sixel when the terminal has
// attribute 4, else kitty when it answered kitty's query, and half blocks otherwise or when its
// pixel size is unknown.
TerminalGraphics ChooseGraphics(TerminalGraphics wanted, const TerminalReport& report, bool pixelSizeKnown);

// The colours its environment says the terminal has: COLORTERM truecolor or 24bit, 24-bit; a
// TERM of 256 colours (xterm-256color, tmux-256color), that palette; the Linux console (TERM
// linux), its 16 text colours; any other, 24-bit, which nearly every terminal of today draws.
ColourDepth ColoursFromEnvironment(std::string_view colorTerm, std::string_view term);

// The character set of the locale the environment chooses (LC_ALL, LC_CTYPE, LANG), when it is
// named and is not UTF-8: the half blocks and the text screen would show as other characters.
// The C and POSIX locales, which a script or a service gets by default, name none.
std::optional<std::string> NonUtf8Codeset();

}  // namespace host::terminal
