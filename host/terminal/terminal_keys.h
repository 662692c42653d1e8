// The player's keys as a terminal sends them, read from the terminal the picture is drawn on.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "host/pacing/pacer.h"
#include "host/player/player_key.h"
#include "host/terminal/terminal_answers.h"

namespace host::terminal {

// The bytes a terminal sends, as the player's keys: the characters of host::characterKeys, Esc alone, and the
// escape sequences of Left, Right, Home and F1 in either cursor-key mode. Everything else is
// dropped (the keys read are consumed).
std::vector<PlayerKey> ParsePlayerKeys(std::string_view bytes);

// The input modes while the picture is up: keys arrive one by one (not a line at a time) and
// are not echoed, while Ctrl-C still raises SIGINT (Ctrl-Break) and Ctrl-Z still suspends.
void SetPlayerInputModes(termios& modes);

// Reads the keys typed on the terminal `fd` shows (its own device, opened for reading), only
// while the program is in the terminal's foreground: in the background a read would stop it.
// `clock` times the pieces of an answer (answerPieceLimit); it outlives the reader.
class TerminalKeys {
 public:
  TerminalKeys(int fd, host::WallClock& clock);
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // The player's keys among the bytes waiting now, the terminal's answers left out, and those after
  // the start of an answer that did not go on in time; never blocks.
  std::vector<PlayerKey> Take();
  // Sleeps until a key is waiting or `longest` has passed (a signal also ends it), and no longer
  // than until a held answer's start is given up.
  void Wait(std::chrono::milliseconds longest) const;

  // Bytes read elsewhere (keys typed while the terminal was asked), taken before the next ones.
  void Unread(std::string_view bytes);
  // Before the terminal is handed back, when an answer may be waiting (`answersOwed`, or the start
  // of one was read): reads and drops what is waiting, keys typed since the last Take too, so that
  // no answer is left for the shell; while the start of an answer is held, waits up to `longest`
  // for its rest.
  void DropAnswers(bool answersOwed, std::chrono::milliseconds longest);

 private:
  std::string ReadWaiting();
  void Poll(std::chrono::milliseconds longest) const;
  bool InForeground() const;

  int fd_ = -1;
  host::WallClock& clock_;
  AnswerFilter answers_;
  std::string unread_;
};

}  // namespace host::terminal
