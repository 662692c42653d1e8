// The keys' one description: what each is called and what it does, long for --help and the
// manual, short for the list the window, the terminal and the page show over the picture. Which
// physical key or byte sequence means which is each front end's own (the window's keycodes, the
// terminal's escape sequences, the page's key names); what they are called and do is said here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Where a key works, and so which lists name it.
enum class KeyScope {
  Everywhere,  // the player's keys, and Ctrl-Break: in every list
  Window,      // the window's own: in --help and the window's list
  Page,        // the web page's own: in the page's list only
  HelpOnly,    // said in --help, not worth a line on the screen
};

struct KeyHelp {
  std::string_view keys;       // "Left, Right": as --help and the manual name them
  std::string_view help;       // a sentence or two, wrapped where shown
  std::string_view shownKeys;  // "<- ->": the screen's list, its first column (8 wide at most)
  std::string_view shownHelp;  // "5 s back / on"
  KeyScope scope;
};

inline constexpr std::array keyHelp = {
    KeyHelp{"Space", "Pause, or play on: the PC's time stands still.", "Space", "pause / play", KeyScope::Everywhere},
    KeyHelp{".  ,", "One refresh on, or back (by running the program again to it).", ".  ,", "one refresh on / back",
            KeyScope::Everywhere},
    KeyHelp{"+  -", "The processor a step faster or slower.", "+  -", "processor faster / slower",
            KeyScope::Everywhere},
    KeyHelp{"Left, Right", "5 s back or on in the show's virtual time.", "<- ->", "5 s back / on", KeyScope::Everywhere},
    KeyHelp{"Home", "From the start.", "Home", "from the start", KeyScope::Everywhere},
    KeyHelp{"PgUp, PgDn", "The chapter before, or the next chapter.", "PgUp Dn", "chapter before / next",
            KeyScope::Everywhere},
    KeyHelp{"Esc, q",
            "Quit at once: 255 during the show, the show's own code after it (in the web page q: Esc is the "
            "browser's, for leaving fullscreen).",
            "Esc q", "quit now (the page: q)",
            KeyScope::Everywhere},
    KeyHelp{"?, F1", "The keys on the screen.", "?  F1", "these keys", KeyScope::Everywhere},
    KeyHelp{"Ctrl+Break, Ctrl+C",
            "Break: the show runs to its end, then ^C follows the credit line and the program exits with 255. "
            "Ctrl+C stops a recording.",
            "Ctrl-C", "Ctrl-Break (after the end)", KeyScope::Everywhere},
    KeyHelp{"Pause", "Pause, or play on, as Space does (the window).", "Pause", "pause / play", KeyScope::Window},
    KeyHelp{"Alt+Enter, F11", "Fullscreen on or off (the window); a double-click too.", "F11",
            "fullscreen (Alt+Enter too)", KeyScope::Window},
    KeyHelp{"Esc in fullscreen", "Leaves fullscreen (the window); windowed, Esc quits.", "Esc", "leave fullscreen",
            KeyScope::Window},
    KeyHelp{"Mouse wheel", "5 s on (turned away) or back (towards you), a notch as an arrow key (the window).", "wheel",
            "5 s on / back", KeyScope::Window},
    KeyHelp{"c", "The next scale: nearest, sharp, crt (the window).", "c", "next scale", KeyScope::Window},
    KeyHelp{"F12", "A screenshot, tarvolink-NNNN.png, 1600x1200 (the window).", "F12", "screenshot", KeyScope::Window},
    KeyHelp{"F11", "Fullscreen on or off (the page).", "F11", "fullscreen (or a double-click)", KeyScope::Page},
    KeyHelp{"c", "The next scale: nearest, sharp, crt (the page).", "c", "next scale", KeyScope::Page},
    KeyHelp{"Any other key", "Goes to the PC's keyboard; after the show it closes the window.", "", "",
            KeyScope::HelpOnly},
};

// The screen's lines for the keys of `scope`, "Space    pause / play", in the table's order.
inline std::vector<std::string> ShownKeyLines(KeyScope scope) {
  constexpr std::size_t keyColumns = 9;
  std::vector<std::string> lines;
  for (const KeyHelp& key : keyHelp) {
    if (key.scope != scope) continue;
    std::string line(key.shownKeys);
    line.resize(keyColumns, ' ');
    lines.push_back(line.append(key.shownHelp));
  }
  return lines;
}

}  // namespace host
