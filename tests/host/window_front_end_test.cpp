// The window front end on SDL's offscreen video and software renderer: the pixels it draws, read
// back, against the picture scaled as specified; keys, closing, screenshots and the end.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "host/picture/monitor_picture.h"
#include "host/window/texture_pixels.h"
#include "host/window/window_front_end.h"
#include "host/host_error.h"
#include "machine/keyboard.h"
#include "machine/vga.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using host::PixelAspect;

// What the clock throws when a wait after the end goes on past its limit.
struct StillWaiting {};

// Time passes only when the front end sleeps; once a test times a wait, also a quarter of a second
// at each look at the clock. A wait that goes on for more than a second of that time throws
// StillWaiting, so a wait that would never end fails its test instead of hanging it.
class FakeWallClock final : public host::WallClock {
 public:
  static constexpr std::chrono::milliseconds lookCost{250};
  static constexpr std::chrono::seconds waitLimit{1};

  Time Now() override {
    if (timing_) {
      now_ += lookCost;
      if (Waited() > waitLimit) throw StillWaiting{};
    }
    return now_;
  }
  void SleepUntil(Time moment) override { now_ = std::max(now_, moment); }

  void TimeTheWait() {
    timing_ = true;
    waitStart_ = now_;
  }
  std::chrono::nanoseconds Waited() const { return now_ - waitStart_; }

 private:
  Time now_ = Time{} + std::chrono::seconds(1000);
  bool timing_ = false;
  Time waitStart_ = now_;
};

void SetDacEntry(machine::Vga& vga, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  vga.WriteDacIndex(index);
  vga.WriteDacData(red);
  vga.WriteDacData(green);
  vga.WriteDacData(blue);
}

// A frame in which neighbouring pixels differ, under a palette in which neighbouring entries do.
void DrawTestFrame(machine::Vga& vga) {
  vga.SetMode(0x13);
  for (int i = 0; i < 256; ++i) {
    SetDacEntry(vga, static_cast<uint8_t>(i), static_cast<uint8_t>(i / 4), static_cast<uint8_t>(i * 3 % 64),
                static_cast<uint8_t>(63 - i / 4));
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) vga.Pixels()[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 13);
  }
}

// The source pixels a destination pixel may show: the one under its centre, and its neighbour
// too when the centre lies within 1/32 of a pixel of the border between them (the renderer
// steps through the source in fixed point).
struct Candidates {
  int first, last;
};
Candidates SourcePixels(int destination, int destinationSize, int sourceSize) {
  const double position = (destination + 0.5) * sourceSize / destinationSize;
  const int under = static_cast<int>(std::floor(position));
  const double fraction = position - under;
  Candidates candidates{under, under};
  if (fraction < 1.0 / 32 && under > 0) candidates.first = under - 1;
  if (fraction > 1.0 - 1.0 / 32 && under + 1 < sourceSize) candidates.last = under + 1;
  return candidates;
}

// Compares the window's pixels with the picture scaled into its letterbox, black around it;
// returns a description of the first mismatches, empty when all match.
std::string CompareWithScaledPicture(const host::WindowFrontEnd::Pixels& shown, const host::MonitorPicture& picture,
                                     PixelAspect aspect) {
  const host::Rect place = host::FitPicture(shown.size, host::Size{picture.width, picture.height}, aspect);
  std::ostringstream mismatches;
  int count = 0;
  for (int y = 0; y < shown.size.height; ++y) {
    for (int x = 0; x < shown.size.width; ++x) {
      const uint32_t word = shown.words[static_cast<std::size_t>(y * shown.size.width + x)] & 0x00FFFFFF;
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      bool matches = false;
      if (!inside) {
        matches = word == 0;
      } else {
        const Candidates columns = SourcePixels(x - place.x, place.width, picture.width);
        const Candidates rows = SourcePixels(y - place.y, place.height, picture.height);
        for (int row = rows.first; row <= rows.last; ++row) {
          for (int column = columns.first; column <= columns.last; ++column) {
            matches |= word == host::TexturePixel(picture.pixels[static_cast<std::size_t>(row * picture.width + column)]);
          }
        }
      }
      if (!matches && count++ < 5) {
        mismatches << "(" << x << ", " << y << ") is " << std::hex << word << std::dec << (inside ? "" : " outside")
                   << "; ";
      }
    }
  }
  if (count > 0) mismatches << count << " pixels differ in all";
  return mismatches.str();
}

void PushKey(SDL_Scancode key, uint16_t modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

class WindowFrontEndTest : public ::testing::Test {
 protected:
  // No display and no GL: the offscreen driver's own framebuffer under the software renderer.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }

  void Open(host::WindowSettings settings = {}) {
    settings.screenshotDirectory = directory;
    window = std::make_unique<host::WindowFrontEnd>(settings, clock);
    window->ConnectKeyboard(keyboard);
  }

  // A refresh that is always shown: far enough from the one before for a new host vsync.
  void ShowRefresh() {
    refresh += 10;
    window->Refresh(vga, refresh, refresh * machine::ticksPerRefresh);
  }

  host::MonitorPicture Expected() {
    host::MonitorPicture picture;
    host::RenderMonitor(vga, host::CursorVisibleAt(refresh), picture);
    return picture;
  }

  FakeWallClock clock;
  machine::Vga vga;
  machine::Keyboard keyboard;
  scratch::TemporaryDirectory scratchDirectory;
  const fs::path& directory = scratchDirectory.Path();
  std::unique_ptr<host::WindowFrontEnd> window;
  uint64_t refresh = 0;
};

TEST_F(WindowFrontEndTest, OpensAtTheLargestMultipleOf320By240ThatFitsTheDesktop) {
  Open();
  int width = 0, height = 0;
  SDL_GetWindowSize(window->NativeWindow(), &width, &height);
  EXPECT_EQ(width, 640) << "the offscreen desktop is 1024 x 768";
  EXPECT_EQ(height, 480);
}

struct DrawCase {
  const char* name;
  int width, height;  // the window's size; 0: as opened
  PixelAspect aspect;
  bool textMode;
};

void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class WindowDrawing : public WindowFrontEndTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(WindowDrawing, ShowsThePictureScaledIntoItsLetterboxOnBlack) {
  const DrawCase& c = GetParam();
  host::WindowSettings settings;
  settings.aspect = c.aspect;
  Open(settings);
  if (c.width > 0) SDL_SetWindowSize(window->NativeWindow(), c.width, c.height);
  if (c.textMode) {
    vga.SetMode(0x03);
    vga.Text().Write(std::string("A Tarvolink test line: all 256 glyphs follow\r\n"));
    std::string glyphs;
    for (int i = 0; i < 256; ++i) glyphs += static_cast<char>(i == '\r' || i == '\n' || i == 8 ? '.' : i);
    vga.Text().Write(glyphs, 0x1E);
  } else {
    DrawTestFrame(vga);
  }
  ShowRefresh();
  const host::WindowFrontEnd::Pixels shown = window->ReadBack();
  if (c.width > 0) {
    EXPECT_EQ(shown.size, (host::Size{c.width, c.height}));
  }
  EXPECT_EQ(CompareWithScaledPicture(shown, Expected(), c.aspect), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowDrawing,
    ::testing::Values(DrawCase{"GraphicsAsOpened", 0, 0, PixelAspect::Monitor, false},
                      DrawCase{"GraphicsPillarbox", 1000, 600, PixelAspect::Monitor, false},
                      DrawCase{"GraphicsLetterbox", 500, 700, PixelAspect::Monitor, false},
                      DrawCase{"GraphicsOddSize", 777, 555, PixelAspect::Monitor, false},
                      DrawCase{"GraphicsSquarePixels", 800, 600, PixelAspect::Square, false},
                      DrawCase{"TextAsOpened", 0, 0, PixelAspect::Monitor, true},
                      DrawCase{"TextPillarbox", 1000, 600, PixelAspect::Monitor, true},
                      DrawCase{"TextSquarePixels", 640, 480, PixelAspect::Square, true}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(WindowFrontEndTest, FollowsTheDacBetweenRefreshes) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  SetDacEntry(vga, 7, 63, 0, 0);
  ShowRefresh();
  EXPECT_EQ(CompareWithScaledPicture(window->ReadBack(), Expected(), PixelAspect::Monitor), "");
}

TEST_F(WindowFrontEndTest, KeysGoIntoTheBiosBufferAndCtrlCIsCtrlBreak) {
  Open();
  machine::Keyboard::TakeBreak();
  PushKey(SDL_SCANCODE_A);
  PushKey(SDL_SCANCODE_A, KMOD_LSHIFT);
  PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // a modifier alone stores nothing
  PushKey(SDL_SCANCODE_ESCAPE);
  ShowRefresh();
  EXPECT_EQ(keyboard.Count(), 3);
  EXPECT_EQ(keyboard.ReadKey(), 0x1E61);
  EXPECT_EQ(keyboard.ReadKey(), 0x1E41);
  EXPECT_EQ(keyboard.ReadKey(), 0x011B);
  EXPECT_FALSE(machine::Keyboard::TakeBreak());

  PushKey(SDL_SCANCODE_C, KMOD_LCTRL);
  window->ScreenWritten(vga, 0);
  EXPECT_TRUE(machine::Keyboard::TakeBreak());
  PushKey(SDL_SCANCODE_PAUSE, KMOD_RCTRL);
  ShowRefresh();
  EXPECT_TRUE(machine::Keyboard::TakeBreak());
  EXPECT_EQ(keyboard.Count(), 0) << "Ctrl-Break is not a key in the buffer";
}

TEST_F(WindowFrontEndTest, ClosingTheWindowStopsTheProgramAtOnceWith255) {
  Open();
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  try {
    ShowRefresh();
    FAIL() << "the program went on";
  } catch (const machine::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
}

TEST_F(WindowFrontEndTest, F12WritesTheShownPictureAsA1600By1200Screenshot) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  PushKey(SDL_SCANCODE_F12);
  window->ScreenWritten(vga, 0);
  PushKey(SDL_SCANCODE_F12);
  window->ScreenWritten(vga, 0);
  EXPECT_TRUE(fs::exists(directory / "intro-0001.png"));
  EXPECT_TRUE(fs::exists(directory / "intro-0002.png"));
  EXPECT_EQ(keyboard.Count(), 0) << "F12 is the window's, not the PC's";
}

TEST_F(WindowFrontEndTest, AltEnterAndF11ToggleFullscreen) {
  Open();
  auto fullscreen = [&] { return (SDL_GetWindowFlags(window->NativeWindow()) & SDL_WINDOW_FULLSCREEN) != 0; };
  EXPECT_FALSE(fullscreen());
  PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  ShowRefresh();
  EXPECT_TRUE(fullscreen());
  PushKey(SDL_SCANCODE_F11);
  ShowRefresh();
  EXPECT_FALSE(fullscreen());
  EXPECT_EQ(keyboard.Count(), 0);
}

TEST_F(WindowFrontEndTest, FullscreenOptionStartsInFullscreen) {
  host::WindowSettings settings;
  settings.fullscreen = true;
  Open(settings);
  EXPECT_NE(SDL_GetWindowFlags(window->NativeWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(WindowFrontEndTest, AfterTheEndTheLastScreenStaysUntilAKeyThatThePcWouldSee) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  vga.SetMode(0x03);
  vga.Text().Write("the credit line\r\n");
  PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // these do not end the wait
  PushKey(SDL_SCANCODE_F12);
  PushKey(SDL_SCANCODE_F11);
  PushKey(SDL_SCANCODE_X);
  clock.TimeTheWait();
  window->ProgramEnded(vga, 0, 0);
  EXPECT_LE(clock.Waited(), FakeWallClock::lookCost) << "the X ends the wait at the first look at the keys";
  EXPECT_TRUE(fs::exists(directory / "intro-0001.png")) << "F12 still works after the end";
  EXPECT_EQ(CompareWithScaledPicture(window->ReadBack(), Expected(), PixelAspect::Monitor), "")
      << "the final text screen is shown";
  EXPECT_EQ(keyboard.Count(), 0) << "keys after the end are nobody's";
}

TEST_F(WindowFrontEndTest, AfterTheEndTheWindowWaitsWhileNothingHappens) {
  Open();
  clock.TimeTheWait();
  EXPECT_THROW(window->ProgramEnded(vga, 0, 0), StillWaiting);
}

TEST_F(WindowFrontEndTest, AfterTheEndClosingOrCtrlBreakEndsTheWait) {
  Open();
  const struct {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"closing the window", [] {
         SDL_Event close{};
         close.type = SDL_QUIT;
         SDL_PushEvent(&close);
       }},
      {"Ctrl-C on the terminal", [] { machine::Keyboard::PressBreak(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.end();
    clock.TimeTheWait();
    EXPECT_NO_THROW(window->ProgramEnded(vga, 0, 0));
    EXPECT_LE(clock.Waited(), FakeWallClock::lookCost) << "ended at the first look";
  }
}

TEST_F(WindowFrontEndTest, ExitAtEndClosesAtOnce) {
  host::WindowSettings settings;
  settings.exitAtEnd = true;
  Open(settings);
  clock.TimeTheWait();
  EXPECT_NO_THROW(window->ProgramEnded(vga, 0, 0));
  EXPECT_EQ(clock.Waited(), std::chrono::nanoseconds::zero()) << "no wait at all";
}

}  // namespace
