// The built program in a window: in an X server of the test's own, and with no display at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A fixed time of day, and a processor fast enough that the stream takes four seconds, yet slow
// enough that every refresh shows a frame of it (at max, the stream would cost no time at all).
const std::vector<std::string> streamShow = {"--window", "--exit-at-end", "--time", "12:34:56.78", "--speed", "1000"};

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

struct ScreenSize {
  int width, height;
};

struct PixelCounts {
  int lit = 0, black = 0;
};

// The window's pixels on the X screen, counted from row `fromRow` of the window down.
PixelCounts CountPixels(const xserver::Screenshot& screen, const xserver::WindowGeometry& window, int fromRow = 0) {
  PixelCounts counts;
  for (int y = window.y + fromRow; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) {
      const uint8_t* pixel = screen.rgb.data() + (static_cast<std::ptrdiff_t>(y) * screen.width + x) * 3;
      const int brightest = std::max({pixel[0], pixel[1], pixel[2]});
      if (brightest >= 48) ++counts.lit;
      if (brightest <= 4) ++counts.black;
    }
  }
  return counts;
}

// Takes the X screen until the window shows the stream, more than 500 points lit below the rows
// that the palette strip may still cover; nullopt when the time runs out first.
std::optional<xserver::Screenshot> WaitForTheStream(const std::string& display, const xserver::WindowGeometry& window,
                                                    std::chrono::milliseconds limit) {
  const int belowTheStrip = window.height / 8;  // the strip is the picture's top 11 rows of 200
  std::optional<xserver::Screenshot> screen;
  const bool shown = harness::WaitUntil(
      [&] {
        screen = xserver::CaptureScreen(display);
        return screen && CountPixels(*screen, window, belowTheStrip).lit > 500;
      },
      limit);
  return shown ? screen : std::nullopt;
}

class WindowInXServer : public ::testing::Test {
 protected:
  explicit WindowInXServer(ScreenSize screen = {1280, 1024}) : screen_(screen) {}

  void SetUp() override {
    std::string whyNot;
    server = xserver::XServer::Start(screen_.width, screen_.height, whyNot);
    if (!server) GTEST_SKIP() << "no X server for this test: " << whyNot;
    ::setenv("DISPLAY", server->Display().c_str(), 1);  // for the program on its terminal
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // The GL drivers that SDL loads and unloads again leave allocations that the leak checker of
    // a sanitizer build can no longer trace to a library; the window's own code is leak-checked
    // in the host tests, which draw without GL.
    const char* options = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((options ? std::string(options) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
  }

  std::unique_ptr<xserver::XServer> server;

 private:
  ScreenSize screen_;
};

TEST_F(WindowInXServer, ShowsTheStreamInAWindowOfTheExpectedSizeAndExitsZeroAtTheEnd) {
  child::OnTerminal tarvolink(INTRO_BINARY, With(streamShow, {"--stats"}));
  const auto window = xserver::WaitForWindow(server->Display(), "tarvolink", 30s);
  ASSERT_TRUE(window) << "no window appeared; the program said: " << tarvolink.Output();
  EXPECT_EQ(window->width, 960) << "3 x 320 x 240 fits nine tenths of a 1280 x 1024 screen";
  EXPECT_EQ(window->height, 720);

  const auto screen = WaitForTheStream(server->Display(), *window, 30s);
  ASSERT_TRUE(screen) << "the window never showed the stream's points";
  EXPECT_GT(CountPixels(*screen, *window).black, window->width * window->height * 9 / 10) << "on black";

  EXPECT_EQ(tarvolink.Wait(60s), 0);
  EXPECT_THAT(tarvolink.Output(), HasSubstr("refreshes shown"));
}

TEST_F(WindowInXServer, InterruptSignalIsStillCtrlBreak) {
  child::OnTerminal tarvolink(INTRO_BINARY, streamShow);
  const auto window = xserver::WaitForWindow(server->Display(), "tarvolink", 30s);
  ASSERT_TRUE(window) << tarvolink.Output();
  // A break before the show has set its hook belongs to nobody: wait until the show is on screen.
  ASSERT_TRUE(WaitForTheStream(server->Display(), *window, 30s)) << "the window never showed the stream's points";
  tarvolink.Signal(SIGINT);
  EXPECT_EQ(tarvolink.Wait(60s), 255);
  EXPECT_THAT(tarvolink.Output(), HasSubstr("^C")) << "the show's break hook ran, so SDL left SIGINT alone";
}

// The first and the last column of the X screen with a point of the stream lit.
struct LitColumns {
  int first = -1, last = -1;
};
LitColumns LitColumnsOf(const xserver::Screenshot& screen) {
  LitColumns lit;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t* pixel = screen.rgb.data() + (static_cast<std::ptrdiff_t>(y) * screen.width + x) * 3;
      if (std::max({pixel[0], pixel[1], pixel[2]}) < 48) continue;
      if (lit.first < 0 || x < lit.first) lit.first = x;
      lit.last = std::max(lit.last, x);
    }
  }
  return lit;
}

// Takes the X screen until the stream's points lie within the columns from `left`, `width` wide,
// and reach into both the first and the last fifth of them: a picture laid out for that width.
// Every screenshot until then may still show the picture drawn for the size before.
bool WaitForPictureFilling(const std::string& display, int left, int width) {
  LitColumns lit;
  const bool filled = harness::WaitUntil(
      [&] {
        const std::optional<xserver::Screenshot> screen = xserver::CaptureScreen(display);
        if (!screen) return false;
        lit = LitColumnsOf(*screen);
        return lit.first >= left && lit.last < left + width && lit.first < left + width / 5 &&
               lit.last >= left + width * 4 / 5;
      },
      10s);
  if (!filled) std::cerr << "points lit from column " << lit.first << " to " << lit.last << '\n';
  return filled;
}

// The window's geometry once it is `width` x `height` at (x, y), or the last seen when the time
// runs out (its size and its place may change one after the other).
std::optional<xserver::WindowGeometry> WaitForWindowAt(const std::string& display, int x, int y, int width, int height) {
  std::optional<xserver::WindowGeometry> window;
  harness::WaitUntil(
      [&] {
        window = xserver::WaitForWindow(display, "tarvolink", 5s);
        return window && window->x == x && window->y == y && window->width == width && window->height == height;
      },
      10s);
  return window;
}

// Where the window opens on the 1920 x 1080 screen, centred, and where it covers the screen.
constexpr int windowedX = (1920 - 1280) / 2, windowedY = (1080 - 960) / 2;

// An X server alone, with no window manager, on a 1920 x 1080 screen: nothing answers a window's
// request for fullscreen.
class WindowWithoutWindowManager : public WindowInXServer {
 protected:
  WindowWithoutWindowManager() : WindowInXServer(ScreenSize{1920, 1080}) {}
};

// F11 makes the window cover the screen, and the picture is laid out for the size the window then
// has: 1440 x 1080 at 4:3, centred; F11 again gives back the window and a picture that fills it.
TEST_F(WindowWithoutWindowManager, F11CoversTheScreenAndThePictureFillsWhatTheWindowHas) {
  xserver::XTestKeyboard keyboard(server->Display());
  child::OnTerminal tarvolink(INTRO_BINARY, {"--window", "--time", "12:34:56.78", "--scale", "nearest"});
  const auto window = xserver::WaitForWindow(server->Display(), "tarvolink", 30s);
  ASSERT_TRUE(window) << tarvolink.Output();
  ASSERT_EQ(window->width, 1280) << "4 x 320 x 240 fits nine tenths of 1920 x 1080";
  ASSERT_TRUE(WaitForTheStream(server->Display(), *window, 30s)) << "the window never showed the stream's points";

  ASSERT_TRUE(keyboard.Tap("F11"));
  const auto covering = WaitForWindowAt(server->Display(), 0, 0, 1920, 1080);
  ASSERT_TRUE(covering && covering->width == 1920 && covering->height == 1080) << "the window kept its size";
  EXPECT_EQ(covering->x, 0);
  EXPECT_EQ(covering->y, 0);
  EXPECT_TRUE(WaitForPictureFilling(server->Display(), 240, 1440))
      << "the picture never filled the 1440 x 1080 rectangle the covering window centres it in";

  ASSERT_TRUE(keyboard.Tap("F11"));
  const auto windowed = WaitForWindowAt(server->Display(), windowedX, windowedY, 1280, 960);
  ASSERT_TRUE(windowed && windowed->x == windowedX && windowed->y == windowedY && windowed->width == 1280 &&
              windowed->height == 960)
      << "the window's size and place never came back";
  EXPECT_TRUE(WaitForPictureFilling(server->Display(), windowedX, 1280)) << "the picture never filled the window again";

  ASSERT_TRUE(keyboard.Tap("q"));
  EXPECT_EQ(tarvolink.Wait(30s), 255);
}

// --fullscreen is F11 at the opening: the window covers the screen from the start, and F11 gives
// it its own size and place.
TEST_F(WindowWithoutWindowManager, StartedInFullscreenCoversTheScreen) {
  xserver::XTestKeyboard keyboard(server->Display());
  child::OnTerminal tarvolink(INTRO_BINARY, {"--window", "--fullscreen", "--time", "12:34:56.78"});
  const auto covering = WaitForWindowAt(server->Display(), 0, 0, 1920, 1080);
  ASSERT_TRUE(covering && covering->width == 1920 && covering->height == 1080) << tarvolink.Output();
  EXPECT_EQ(covering->x, 0);
  EXPECT_EQ(covering->y, 0);
  ASSERT_TRUE(keyboard.Tap("F11"));
  const auto windowed = WaitForWindowAt(server->Display(), windowedX, windowedY, 1280, 960);
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed->x, windowedX) << "centred, where it opened";
  EXPECT_EQ(windowed->y, windowedY);
  EXPECT_EQ(windowed->width, 1280);
  EXPECT_EQ(windowed->height, 960);
  ASSERT_TRUE(keyboard.Tap("q"));
  EXPECT_EQ(tarvolink.Wait(30s), 255);
}

// Esc held down as the window opens (let go of after closing another window) was pressed for
// that window: it neither quits nor repeats here; the next press does.
TEST_F(WindowWithoutWindowManager, AKeyHeldAsTheWindowOpensDoesNothing) {
  xserver::XTestKeyboard keyboard(server->Display());
  ASSERT_TRUE(keyboard.Press("Escape", true));
  child::OnTerminal tarvolink(INTRO_BINARY, {"--window", "--time", "12:34:56.78"});
  const auto window = xserver::WaitForWindow(server->Display(), "tarvolink", 30s);
  ASSERT_TRUE(window) << tarvolink.Output();
  EXPECT_TRUE(WaitForTheStream(server->Display(), *window, 30s)) << "the run ended: " << tarvolink.Output();
  // Pressed again while down, as the keyboard's auto-repeat does: the window's first word of it.
  ASSERT_TRUE(keyboard.Press("Escape", true));
  EXPECT_TRUE(WaitForTheStream(server->Display(), *window, 10s)) << "its repeat ended the run: " << tarvolink.Output();
  ASSERT_TRUE(keyboard.Press("Escape", false));
  EXPECT_TRUE(WaitForTheStream(server->Display(), *window, 10s)) << "its release ended the run: " << tarvolink.Output();
  ASSERT_TRUE(keyboard.Tap("Escape"));
  EXPECT_EQ(tarvolink.Wait(30s), 255) << "a press the window saw quits";
}

// Who draws, by --renderer, in an X server whose OpenGL is Mesa's software rasterizer: the
// processor unless the GPU is asked for; the GPU asked for with no OpenGL at all is one line and
// exit code 3.
struct RendererCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> environment;
  int exitCode;
  const char* said;  // on standard error
};

void PrintTo(const RendererCase& c, std::ostream* out) { *out << c.name; }

class RendererInXServer : public WindowInXServer, public ::testing::WithParamInterface<RendererCase> {};

TEST_P(RendererInXServer, DrawsWhereAskedAndSaysWho) {
  const RendererCase& c = GetParam();
  std::vector<std::string> environment = c.environment;
  environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  const child::Result result =
      child::Run(INTRO_BINARY, With({"--window", "--exit-at-end", "--speed", "max", "--stats"}, c.options), environment);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
  EXPECT_THAT(result.standardError, HasSubstr(c.said));
  if (c.exitCode != 0) {
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, RendererInXServer,
    ::testing::Values(RendererCase{"Automatic", {}, {}, 0, "; drawn by the processor ("},
                      RendererCase{"Gpu", {"--renderer", "gpu"}, {}, 0, "; drawn by the GPU (llvmpipe"},
                      RendererCase{"Cpu", {"--renderer", "cpu"}, {}, 0, "; drawn by the processor ("},
                      RendererCase{"GpuWithoutOpenGl", {"--renderer", "gpu"}, {"SDL_OPENGL_LIBRARY=/nonexistent/libGL.so"},
                                   3, "tarvolink: cannot draw on the GPU: "}),
    [](const ::testing::TestParamInfo<RendererCase>& instance) { return std::string(instance.param.name); });

// SDL's offscreen video with its software renderer: the window module loaded and run with no
// display and no GL, so that the leak checker of a sanitizer build sees all of it.
TEST(WindowModule, RunsTheShowOnOffscreenVideo) {
  const child::Result result =
      child::Run(INTRO_BINARY, {"--window", "--exit-at-end", "--speed", "max", "--stats"},
                 {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_THAT(result.standardError, HasSubstr("refreshes shown"));
  EXPECT_EQ(result.standardOutput, "");
}

// The offscreen video has one monitor, 0.
TEST(WindowModule, ADisplayThatIsNotThereIsAUsageError) {
  const child::Result result = child::Run(INTRO_BINARY, {"--window", "--display", "99"}, {"SDL_VIDEODRIVER=offscreen"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError,
            "tarvolink: --display 99: there is no such monitor; this desktop has 1 (0 is the first)\n"
            "Try 'tarvolink --help' for more information.\n");
}

const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};

TEST(WindowWithoutDisplay, AskedForItFailsWithOneLineAndExitCode3) {
  const child::Result result = child::Run(INTRO_BINARY, {"--window"}, noDisplay);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_THAT(result.standardError, HasSubstr("no display"));
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
}

// A display named that does not answer, and no runtime folder for Wayland's socket: SDL tries
// what it can, and no library's complaint comes before our own line. (The D-Bus connection SDL
// opens on the way is never freed: a sanitizer build's leak checker is not asked about it.)
TEST(WindowWithoutDisplay, ADisplayThatDoesNotAnswerGivesOurLineAlone) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      std::string("ASAN_OPTIONS=") + (sanitizer ? std::string(sanitizer) + ":" : "") + "detect_leaks=0";
  for (const char* named : {"DISPLAY=:65000", "WAYLAND_DISPLAY=wayland-65000"}) {
    SCOPED_TRACE(named);
    const child::Result result = child::Run(
        INTRO_BINARY, {"--window"},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=", named, noLeakCheck});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.standardError,
              "tarvolink: --window: no display reachable (neither an X11 nor a Wayland display answered)\n");
  }
}

TEST(WindowWithoutDisplay, UnaskedTheShowRunsWithoutIt) {
  const child::Result result = child::Run(INTRO_BINARY, {"--speed", "max"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.standardError, HasSubstr("nothing is shown")) << "no terminal either";
}

}  // namespace
