// The built program in the pixel terminals themselves, each in an X server of the test's own:
// kitty reads every byte sent without a complaint in its log, and mlterm on a white background
// shows the sixel picture black to the edge of its last cells.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the terminal emulator `path` under an X server of the fixture's own; skipped where it is
// not installed.
class PixelTerminal : public testing::Test {
 protected:
  void Start(const char* path) {
    if (::access(path, X_OK) != 0) GTEST_SKIP() << path << " is not installed (tools/setup installs it)";
    std::string whyNot;
    server = xserver::XServer::Start(1024, 768, whyNot);  // room for the whole window
    if (!server) GTEST_SKIP() << "no X server for this test: " << whyNot;
  }
  // tarvolink with `arguments`, its exit status written to status(), then the shell waits.
  std::string Command(const std::string& arguments, bool exitAfter) const {
    return child::ShellQuoted(INTRO_BINARY) + " " + arguments + " 2>/dev/null; echo $? > " + child::ShellQuoted(Status().string()) +
           (exitAfter ? "" : "; exec sleep 600");
  }
  fs::path Status() const { return scratch.Path() / "status"; }
  std::string ReadStatus() const {
    std::ifstream in(Status());
    std::string status;
    in >> status;
    return status;
  }

  std::unique_ptr<xserver::XServer> server;
  scratch::TemporaryDirectory scratch;
};

// The queries go by rounds the answers decide, and synchronised output ends only after it began:
// kitty's log (its standard error, on the terminal it runs on) says nothing of either.
TEST_F(PixelTerminal, KittyLogsNoParseErrorForAnythingTheProgramSends) {
  Start("/usr/bin/kitty");
  if (HasFatalFailure() || IsSkipped()) return;
  // The last 4 s of the show, in the graphics the terminal's answers choose, then kitty closes.
  child::OnTerminal kitty("/usr/bin/kitty", {"--config", "NONE", "sh", "-c", Command("--terminal --from 58 --time 12:00:00.00", true)},
                          {"DISPLAY=" + server->Display(), "LIBGL_ALWAYS_SOFTWARE=1"});
  kitty.Wait(90s);
  EXPECT_EQ(ReadStatus(), "0") << "the show did not run to its end in kitty:\n" << kitty.Output();
  const std::string& log = kitty.Output();
  EXPECT_EQ(log.find("PARSE ERROR"), std::string::npos) << log;
  EXPECT_EQ(log.find("not in pending mode"), std::string::npos) << log;
}

bool White(const uint8_t* pixel) { return pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200; }

// mlterm shows the part of a cell that a sixel image leaves uncovered in its own background: the
// picture's last column of cells must be covered to its edge, black where the picture ends.
TEST_F(PixelTerminal, MltermOnWhiteShowsNoStripRightOfTheSixelPicture) {
  Start("/usr/bin/mlterm");
  if (HasFatalFailure() || IsSkipped()) return;
  child::OnTerminal mlterm("/usr/bin/mlterm",
                           {"-b", "white", "-f", "black", "--sbmod=none", "-g", "80x30+0+0", "-T", "sixel-edge", "-e", "sh",
                            "-c", Command("--terminal --terminal-graphics sixel --from 20 --time 12:00:00.00", false)},
                           {"DISPLAY=" + server->Display()});
  const auto window = xserver::WaitForWindow(server->Display(), "sixel-edge", 30s);
  ASSERT_TRUE(window) << "no mlterm window appeared";

  // The picture's band: the middle half of the window's height, where the picture is black with
  // the show's points. A column white all down it, between the picture's first and last dark
  // columns, is the terminal's background showing through.
  std::string strip;
  auto pictureWithoutStrip = [&] {
    const auto screen = xserver::CaptureScreen(server->Display());
    if (!screen) return false;
    auto at = [&](int x, int y) { return screen->rgb.data() + (static_cast<std::ptrdiff_t>(y) * screen->width + x) * 3; };
    const int top = window->y + window->height / 4, bottom = window->y + window->height * 3 / 4;
    const int middle = (top + bottom) / 2;
    int left = -1, right = -1;
    if (window->x + window->width > screen->width || window->y + window->height > screen->height) return false;
    for (int x = window->x; x < window->x + window->width; ++x) {
      if (!White(at(x, middle))) right = x, left = left < 0 ? x : left;
    }
    if (left < 0 || right - left < window->width / 2) return false;  // no picture yet
    int points = 0;  // the show's, lit on the black: the picture is up, not a window still unpainted
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const uint8_t* pixel = at(x, y);
        points += !White(pixel) && pixel[0] + pixel[1] + pixel[2] > 60;
      }
    }
    if (points < 50) return false;
    strip.clear();
    for (int x = left; x <= right && strip.empty(); ++x) {
      int white = 0;
      for (int y = top; y < bottom; ++y) white += White(at(x, y));
      if (white * 10 >= (bottom - top) * 9) strip = "column " + std::to_string(x - window->x) + " of the window is white";
    }
    return true;
  };
  ASSERT_TRUE(harness::WaitUntil(pictureWithoutStrip, 60s)) << "no sixel picture in mlterm";
  EXPECT_EQ(strip, "") << "the terminal's background shows beside the picture";
}

}  // namespace
