// The terminal front end on a pseudo-terminal, with a wall clock the test moves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/fake_wall_clock.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/clock.h"
#include "host/host_error.h"
#include "host/pacing/pacer.h"
#include "host/player/player.h"
#include "machine/host.h"
#include "machine/vga.h"
#include "tests/support/screen_model.h"

namespace {

using host::terminal::ColourDepth;
using host::terminal::TerminalFrontEnd;
using machine::ticksPerRefresh;
using namespace std::chrono_literals;

using harness::FakeWallClock;

// A pseudo-terminal of a given size: the front end writes to its slave side, the test reads the
// master side into a screen model.
class PseudoTerminal {
 public:
  PseudoTerminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);  // bytes through unchanged
    tcsetattr(slave, TCSANOW, &modes);
  }
  ~PseudoTerminal() {
    close(slave);
    close(master);
  }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
  }
  // Everything written so far.
  std::string Read() {
    std::string bytes;
    pollfd fd{master, POLLIN, 0};
    char buffer[65536];
    while (poll(&fd, 1, 20) == 1) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  int master = -1, slave = -1;
};

// Graphics mode with one white point in the middle on black.
machine::Vga PointOnBlack() {
  machine::Vga vga;
  vga.SetMode(0x13);
  vga.WriteDacIndex(255);
  for (int i = 0; i < 3; ++i) vga.WriteDacData(63);
  vga.Pixels()[100 * 320 + 160] = 255;
  return vga;
}

int LitCells(const terminal_model::ScreenModel& screen, int columns, int rows) {
  int lit = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const terminal_model::CellColours cell = screen.Cell(row, column);
      lit += cell.upper != host::Rgb{0, 0, 0} || cell.lower != host::Rgb{0, 0, 0};
    }
  }
  return lit;
}

class TerminalFrontEndTest : public testing::Test {
 protected:
  // The machine's display as it reaches `frontEnd`: through a player.
  machine::FrontEnd& Driving(TerminalFrontEnd& frontEnd) {
    player.emplace(host::PlayerSettings{}, machine::DefaultHost(), std::vector<machine::FrontEnd*>{}, clock, &frontEnd);
    return player->Screen();
  }

  PseudoTerminal terminal{80, 25};
  FakeWallClock clock;
  terminal_model::ScreenModel screen{80, 25};
  std::optional<host::Player> player;
};

TEST_F(TerminalFrontEndTest, DrawsGraphicsInTheAlternateScreenAndHandsTheTerminalBackForText) {
  TerminalFrontEnd frontEnd(terminal.slave, clock, ColourDepth::Direct);
  machine::FrontEnd& display = Driving(frontEnd);
  machine::Vga vga;  // text mode, as the machine starts
  display.Refresh(vga, 0, 0);
  EXPECT_EQ(terminal.Read(), "");  // the user's screen is left alone

  vga = PointOnBlack();
  display.ModeSet(vga, 0);
  display.Refresh(vga, 1, ticksPerRefresh);
  screen.Feed(terminal.Read());
  ASSERT_TRUE(screen.Errors().empty()) << screen.Errors().front();
  EXPECT_TRUE(screen.InAlternateScreen());
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_FALSE(screen.AutoWrap());
  EXPECT_EQ(screen.CellsWritten(), 80 * 25);
  EXPECT_EQ(LitCells(screen, 80, 25), 1);

  display.Refresh(vga, 2, 2 * ticksPerRefresh);
  EXPECT_EQ(terminal.Read(), "");  // nothing changed, nothing written

  vga.SetMode(0x03);
  display.ModeSet(vga, 2 * ticksPerRefresh);
  screen.Feed(terminal.Read());
  EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
  EXPECT_FALSE(screen.InAlternateScreen());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(screen.AutoWrap());
  display.Refresh(vga, 3, 3 * ticksPerRefresh);
  display.ProgramEnded(vga, 3 * ticksPerRefresh, 0);
  EXPECT_EQ(terminal.Read(), "");
  EXPECT_EQ(frontEnd.Statistics().drawn, 2u);
}

TEST_F(TerminalFrontEndTest, ALoopShowsTheTextScreenAsTextThenDrawsTheNextPictureWhole) {
  TerminalFrontEnd frontEnd(terminal.slave, clock, host::terminal::TerminalSettings{ColourDepth::Direct, host::terminal::TerminalGraphics::blocks, host::Scale::nearest, true});
  machine::FrontEnd& display = Driving(frontEnd);
  machine::Vga vga = PointOnBlack();
  display.ModeSet(vga, 0);
  display.Refresh(vga, 1, ticksPerRefresh);
  screen.Feed(terminal.Read());

  // At the switch itself the screen is cleared in the terminal's own colours and the cursor shown
  // at the text cursor, so the console's echo of what the program writes next lands there.
  vga.SetMode(0x03);
  display.ModeSet(vga, ticksPerRefresh);
  EXPECT_EQ(terminal.Read(), "\x1b[0m\x1b[2J\x1b[1;1H\x1b[?25h");
  vga.Text().Write("credits\r\n");
  display.Refresh(vga, 2, 2 * ticksPerRefresh);
  EXPECT_EQ(terminal.Read(), "\x1b[0m\x1b[2J\x1b[1;1Hcredits\x1b[2;1H\x1b[?25h");
  display.Refresh(vga, 3, 3 * ticksPerRefresh);
  EXPECT_EQ(terminal.Read(), "") << "the same text screen is written once";

  // The next pass: every cell on black again, the cursor hidden, the point back.
  vga = PointOnBlack();
  display.ModeSet(vga, 3 * ticksPerRefresh);
  display.Refresh(vga, 4, 4 * ticksPerRefresh);
  terminal_model::ScreenModel next{80, 25};
  next.Feed("\x1b[?7l");  // as the picture left the terminal: automatic margins off
  next.Feed(terminal.Read());
  ASSERT_TRUE(next.Errors().empty()) << next.Errors().front();
  EXPECT_FALSE(next.CursorVisible());
  EXPECT_EQ(next.CellsWritten(), 80 * 25);
  EXPECT_EQ(LitCells(next, 80, 25), 1);
}

TEST_F(TerminalFrontEndTest, DropsTheRefreshesWhoseMomentHasPassed) {
  TerminalFrontEnd frontEnd(terminal.slave, clock, ColourDepth::Direct);
  machine::FrontEnd& display = Driving(frontEnd);
  const machine::Vga vga = PointOnBlack();
  display.Refresh(vga, 0, 0);  // on time: the pacing starts here
  EXPECT_EQ(frontEnd.Statistics().drawn, 1u);

  clock.now += 100ms;  // the terminal took 100 ms for that frame: seven refreshes have passed
  for (uint64_t refresh = 1; refresh <= 8; ++refresh) display.Refresh(vga, refresh, refresh * ticksPerRefresh);
  EXPECT_EQ(frontEnd.Statistics().dropped, 7u);
  EXPECT_EQ(frontEnd.Statistics().drawn, 2u);  // refresh 8, at 114 ms, is on time again
  // Real time was kept: the clock stands at refresh 8's moment, not 100 ms behind it.
  EXPECT_EQ(clock.now - host::WallClock::Time{}, std::chrono::nanoseconds(8 * ticksPerRefresh * 1'000'000'000 / machine::ticksPerSecond));
}

// A stopped process (Ctrl-Z) comes back to a screen the shell has drawn on, and must not skip the
// show it missed.
TEST_F(TerminalFrontEndTest, AfterAStopAndContinueRepaintsAndPacesAfresh) {
  TerminalFrontEnd frontEnd(terminal.slave, clock, ColourDepth::Direct);
  machine::FrontEnd& display = Driving(frontEnd);
  const machine::Vga vga = PointOnBlack();
  display.Refresh(vga, 0, 0);
  screen.Feed(terminal.Read());

  clock.now += 500ms;
  raise(SIGCONT);
  display.Refresh(vga, 1, ticksPerRefresh);
  EXPECT_EQ(frontEnd.Statistics().dropped, 0u);
  EXPECT_EQ(frontEnd.Statistics().drawn, 2u);
  screen.Feed(terminal.Read());
  EXPECT_EQ(screen.CellsWritten(), 2 * 80 * 25);
}

TEST_F(TerminalFrontEndTest, RedrawsWholeAtTheNewSizeAfterAResize) {
  TerminalFrontEnd frontEnd(terminal.slave, clock, ColourDepth::Palette256);
  machine::FrontEnd& display = Driving(frontEnd);
  const machine::Vga vga = PointOnBlack();
  display.Refresh(vga, 0, 0);
  terminal.Read();

  terminal.Resize(120, 40);
  raise(SIGWINCH);  // what the terminal sends its foreground process
  display.Refresh(vga, 1, ticksPerRefresh);
  terminal_model::ScreenModel resized(120, 40);
  resized.Feed("\x1b[?7l" + terminal.Read());
  ASSERT_TRUE(resized.Errors().empty()) << resized.Errors().front();
  EXPECT_EQ(resized.CellsWritten(), 120 * 40);
  EXPECT_EQ(LitCells(resized, 120, 40), 1);
}

TEST_F(TerminalFrontEndTest, GivesTheTerminalBackWhenDestroyedMidShow) {
  auto frontEnd = std::make_unique<TerminalFrontEnd>(terminal.slave, clock, ColourDepth::Direct);
  Driving(*frontEnd).Refresh(PointOnBlack(), 0, 0);
  frontEnd.reset();  // as when an error unwinds the stack
  screen.Feed(terminal.Read());
  EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
  EXPECT_FALSE(screen.InAlternateScreen());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(screen.AutoWrap());
}

TEST_F(TerminalFrontEndTest, RefusesSomethingThatIsNoTerminal) {
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_THROW(TerminalFrontEnd(devNull, clock, ColourDepth::Direct), host::HostError);
  close(devNull);
}

// Ctrl-Z: the terminal is handed back before the process stops, and taken again, repainted,
// after it continues. Run in a child process, which the test stops and continues.
TEST_F(TerminalFrontEndTest, HandsTheTerminalBackWhileStopped) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a process group of its own whose parent is outside it, so it may stop
    TerminalFrontEnd frontEnd(terminal.slave, clock, ColourDepth::Direct);
    machine::FrontEnd& display = Driving(frontEnd);
    const machine::Vga vga = PointOnBlack();
    display.Refresh(vga, 0, 0);
    raise(SIGTSTP);
    display.Refresh(vga, 1, ticksPerRefresh);
    _exit(frontEnd.Statistics().drawn == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  screen.Feed(terminal.Read());
  EXPECT_FALSE(screen.InAlternateScreen());
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CellsWritten(), 80 * 25);

  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  screen.Feed(terminal.Read());
  EXPECT_TRUE(screen.InAlternateScreen());
  EXPECT_EQ(screen.CellsWritten(), 2 * 80 * 25);  // all of it again
  ASSERT_TRUE(screen.Errors().empty()) << screen.Errors().front();
}

}  // namespace

// The player's lines on terminals of every width: each wraps at its spaces within the width, so
// the end of a note (what to press) is never cut off; a band for each row written.
TEST_F(TerminalFrontEndTest, ThePlayersLinesWrapWithinTheTerminalsWidth) {
  const std::string note = "Ctrl-Break: acted on after the credit line; Esc or q quits now";
  struct Size {
    int columns, rows;
  };
  for (const Size size : {Size{80, 25}, Size{40, 12}, Size{24, 10}}) {
    PseudoTerminal narrow(size.columns, size.rows);
    TerminalFrontEnd frontEnd(narrow.slave, clock, ColourDepth::Direct);
    const std::vector<std::string> lines{"paused 0:12.3", note};
    frontEnd.Draw(host::TakePicture(PointOnBlack(), false), lines);
    const std::string written = narrow.Read();
    const std::string band = "\x1b[0;1;33;40m";
    std::string shown;
    for (std::size_t at = written.find(band); at != std::string::npos; at = written.find(band, at + 1)) {
      const std::size_t from = at + band.size();
      const std::size_t end = written.find("\x1b[0m", from);
      ASSERT_NE(end, std::string::npos);
      const std::string row = written.substr(from, end - from);
      EXPECT_LE(static_cast<int>(row.size()), size.columns) << "'" << row << "' on " << size.columns << " columns";
      shown += row;
    }
    std::string words;
    for (const char c : shown) {
      if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    }
    EXPECT_NE(words.find("Esc or q quits now"), std::string::npos) << size.columns << " columns: " << words;
    EXPECT_NE(words.find("paused 0:12.3"), std::string::npos);
  }
}
