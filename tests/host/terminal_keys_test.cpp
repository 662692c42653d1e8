// The player's keys among the bytes a terminal sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"

namespace {

using host::PlayerKey;

TEST(TerminalKeys, BytesBecomeThePlayersKeysAndTheRestIsDropped) {
  struct Case {
    std::string bytes;
    std::vector<PlayerKey> keys;
  };
  const Case cases[] = {
      {" .,+=-q?", {PlayerKey::Pause, PlayerKey::StepForward, PlayerKey::StepBack, PlayerKey::Faster, PlayerKey::Faster,
                    PlayerKey::Slower, PlayerKey::Quit, PlayerKey::Help}},
      {"abd\r\n", {}},
      {"cC", {PlayerKey::NextScale, PlayerKey::NextScale}},
      {"/Q", {PlayerKey::Help, PlayerKey::Quit}},  // as the window and the page take them
      {"\x1b", {PlayerKey::Quit}},  // Esc alone
      {"\x1b\x1b", {PlayerKey::Quit, PlayerKey::Quit}},
      {"\x1b[D\x1b[C\x1b[H", {PlayerKey::SeekBack, PlayerKey::SeekForward, PlayerKey::SeekStart}},
      {"\x1bOD\x1bOC\x1bOH", {PlayerKey::SeekBack, PlayerKey::SeekForward, PlayerKey::SeekStart}},  // application mode
      {"\x1b[1~\x1b[7~", {PlayerKey::SeekStart, PlayerKey::SeekStart}},
      {"\x1bOP\x1b[11~\x1b[[A", {PlayerKey::Help, PlayerKey::Help, PlayerKey::Help}},  // F1 three ways
      {"\x1b[5~\x1b[6~", {PlayerKey::PreviousChapter, PlayerKey::NextChapter}},  // PgUp, PgDn
      {"\x1b[5;5~\x1b[6;2~", {}},  // with Ctrl or Shift: not the player's
      {"\x1b[A\x1b[1;5D\x1b[15~ ", {PlayerKey::Pause}},  // Up, Ctrl+Left, F5: not the player's
      {"\x1bq", {}},  // Alt+q
      {"\x1b[", {}},  // a sequence cut short
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char ch : c.bytes) shown += ch == '\x1b' ? std::string("ESC") : std::string(1, ch);
    EXPECT_EQ(host::terminal::ParsePlayerKeys(c.bytes), c.keys) << shown;
  }
}

TEST(TerminalKeys, InputModesTakeKeysOneByOneWithoutEchoAndKeepTheSignals) {
  termios modes{};
  modes.c_lflag = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
  host::terminal::SetPlayerInputModes(modes);
  EXPECT_EQ(modes.c_lflag & (ECHO | ECHONL | ICANON), 0u);
  EXPECT_NE(modes.c_lflag & ISIG, 0u) << "Ctrl-C stays SIGINT, Ctrl-Z SIGTSTP";
  EXPECT_EQ(modes.c_cc[VMIN], 0);
  EXPECT_EQ(modes.c_cc[VTIME], 0);
}

}  // namespace
