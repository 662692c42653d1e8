// The window front end against a fake window module: the pictures it hands over, its pacing, the
// keys, Ctrl-Break, closing, fullscreen, screenshots and the wait after the end.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_wall_clock.h"
#include "host/host_error.h"
#include "host/player/key_queue.h"
#include "host/player/player.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"
#include "host/window/texture_pixels.h"
#include "host/window/window_front_end.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "show/show.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using harness::FakeWallClock;

// A window module whose one window records what it is asked, and plays events it is given.
struct FakeWindow {
  FakeWallClock* clock = nullptr;
  IntroWindowSettings settings{};
  bool open = false;
  std::string failure;  // nonempty: open and show fail with it
  bool fullscreenFails = false;
  // The display's vsyncs a millisecond apart: every refresh is shown unless a test sets a rate.
  int64_t framePeriod = 1'000'000;
  std::deque<IntroWindowEvent> events;
  // Events that arrive while the front end waits: the first of them once the clock reaches it.
  std::deque<std::pair<host::WallClock::Time, IntroWindowEvent>> later;
  std::vector<uint32_t> canvas;              // the memory lent for the next picture
  std::vector<std::vector<uint32_t>> shown;  // each picture handed over, rows packed
  bool keepEveryPicture = true;              // else only the latest stays in `shown`
  int pictures = 0;                          // handed over, kept or not
  std::vector<std::size_t> shownHashes;      // of every picture handed over
  std::vector<std::size_t> shownHashesClearOfLines;  // of each one's rows above the player's last two lines
  host::Size shownSize;
  int fullscreenToggles = 0;
  bool fullscreen = false;
  int waits = 0;
  std::string title;
  host::Size drawable{960, 720};  // the window's drawable area, as get_state reports it

  static inline FakeWindow* current = nullptr;
  static FakeWindow& Of(IntroWindow* window) { return *reinterpret_cast<FakeWindow*>(window); }

  void Key(int key, uint32_t modifiers = 0, bool repeated = false, int32_t character = 0) {
    events.push_back(IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, key, modifiers, repeated ? 1u : 0u, character});
  }
  void Close() { events.push_back(IntroWindowEvent{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0, 0}); }
  void DoubleClick() { events.push_back(IntroWindowEvent{INTRO_WINDOW_EVENT_DOUBLE_CLICK, 0, 0, 0, 0}); }
};

constexpr IntroWindowModule fakeModule{
    INTRO_WINDOW_MODULE_VERSION,
    [] { return int32_t{1}; },
    [](const IntroWindowSettings* settings) -> IntroWindow* {
      if (!FakeWindow::current->failure.empty()) return nullptr;
      FakeWindow::current->settings = *settings;
      FakeWindow::current->open = true;
      return reinterpret_cast<IntroWindow*>(FakeWindow::current);
    },
    [](IntroWindow* window) { FakeWindow::Of(window).open = false; },
    [] { return FakeWindow::current->failure.c_str(); },
    [](IntroWindow* window, int32_t width, int32_t height, IntroWindowCanvas* canvas) {
      FakeWindow& fake = FakeWindow::Of(window);
      const int32_t pitch = width + 3;  // rows padded, as a texture's may be
      fake.canvas.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0xDEADBEEF);
      *canvas = IntroWindowCanvas{fake.canvas.data(), width, height, pitch};
      return int32_t{0};
    },
    [](IntroWindow* window, const IntroWindowPicture* picture) {
      FakeWindow& fake = FakeWindow::Of(window);
      if (!fake.failure.empty()) return int32_t{-1};
      std::vector<uint32_t> words;
      for (int y = 0; y < picture->height; ++y) {
        const uint32_t* row = picture->words + static_cast<std::ptrdiff_t>(y) * picture->pitch;
        words.insert(words.end(), row, row + picture->width);
      }
      if (!fake.keepEveryPicture) fake.shown.clear();
      fake.shownHashes.push_back(std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t))));
      const std::size_t linesWords = std::min(words.size(), static_cast<std::size_t>(40 * picture->width));
      fake.shownHashesClearOfLines.push_back(std::hash<std::string_view>{}(std::string_view(
          reinterpret_cast<const char*>(words.data()), (words.size() - linesWords) * sizeof(uint32_t))));
      fake.shown.push_back(std::move(words));
      ++fake.pictures;
      fake.shownSize = host::Size{picture->width, picture->height};
      return int32_t{0};
    },
    [](IntroWindow* window, IntroWindowEvent* event) {
      FakeWindow& fake = FakeWindow::Of(window);
      if (!fake.later.empty() && fake.clock->Now() >= fake.later.front().first) {
        fake.events.push_back(fake.later.front().second);
        fake.later.pop_front();
      }
      if (fake.events.empty()) return int32_t{0};
      *event = fake.events.front();
      fake.events.pop_front();
      return int32_t{1};
    },
    [](IntroWindow* window, int32_t milliseconds) {
      FakeWindow& fake = FakeWindow::Of(window);
      ++fake.waits;
      ASSERT_GE(milliseconds, 1);
      ASSERT_LE(milliseconds, 100) << "a terminal's Ctrl-C must be seen soon";
      fake.clock->Spend(std::chrono::milliseconds(milliseconds));
    },
    [](IntroWindow* window) { return FakeWindow::Of(window).framePeriod; },
    [](IntroWindow* window) {
      FakeWindow& fake = FakeWindow::Of(window);
      if (fake.fullscreenFails) return int32_t{-1};
      ++fake.fullscreenToggles;
      fake.fullscreen = !fake.fullscreen;
      return int32_t{0};
    },
    [](IntroWindow* window, IntroWindowState* state) {
      const FakeWindow& fake = FakeWindow::Of(window);
      const host::Size drawable = fake.drawable;
      *state = IntroWindowState{};
      state->width = state->drawableWidth = drawable.width;
      state->height = state->drawableHeight = drawable.height;
      state->fullscreen = fake.fullscreen ? 1u : 0u;
      return int32_t{0};
    },
    [](IntroWindow*, uint32_t*, size_t) { return int32_t{-1}; },
    [] { return int32_t{1}; },
    [](IntroWindow* window, const char* title) {
      FakeWindow::Of(window).title = title;
      return int32_t{0};
    },
    [](IntroWindow*, const IntroWindowIndexedPicture*) { return int32_t{-1}; },  // draws on the processor only
};

// USB HID usage numbers, as SDL's scancodes have them.
constexpr int keyA = 4, keyC = 6, keyX = 27, keyEscape = 41, keyPause = 72, keyLeftShift = 225;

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

// The monitor's picture as words, as the window must be handed it.
std::vector<uint32_t> Words(const host::RgbPicture& picture) {
  std::vector<uint32_t> words;
  for (const host::Rgb& pixel : picture.pixels) words.push_back(host::TexturePixel(pixel));
  return words;
}

// A picture handed over as the window's nearest-neighbour stretch shows it at `place`: each pixel
// repeated along an axis where the picture comes a whole factor shorter.
std::vector<uint32_t> Stretched(const std::vector<uint32_t>& words, host::Size handed, host::Size place) {
  const int across = place.width / handed.width, down = place.height / handed.height;
  std::vector<uint32_t> stretched(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height));
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) {
      stretched[static_cast<std::size_t>(y) * static_cast<std::size_t>(place.width) + static_cast<std::size_t>(x)] =
          words[static_cast<std::size_t>(y / down) * static_cast<std::size_t>(handed.width) + static_cast<std::size_t>(x / across)];
    }
  }
  return stretched;
}

class WindowFrontEndTest : public ::testing::Test {
 protected:
  WindowFrontEndTest() {
    fake.clock = &clock;
    FakeWindow::current = &fake;
    machine::Keyboard::TakeBreak();
  }
  ~WindowFrontEndTest() override {
    player.reset();
    window.reset();
    FakeWindow::current = nullptr;
    machine::Keyboard::TakeBreak();
  }

  // Nearest unless a test says otherwise: the picture then comes at its own size.
  // The window driven by a player: `display` is what the machine's refreshes reach it through.
  void Open(host::WindowSettings settings = Nearest(), host::PlayerSettings playerSettings = {}) {
    settings.screenshotDirectory = directory;
    window = std::make_unique<host::WindowFrontEnd>(fakeModule, settings, clock);
    player.emplace(playerSettings, machine::DefaultHost(), std::vector<machine::FrontEnd*>{}, clock, window.get());
    display = &player->Screen();
  }

  // The PC's keyboard, with every key the player has passed on to it.
  machine::Keyboard& Pc() {
    while (const std::optional<uint16_t> key = player->PendingPcKey()) keyboard.Type(*key);
    return keyboard;
  }

  static host::WindowSettings Nearest() {
    host::WindowSettings settings;
    settings.scale = host::Scale::nearest;
    return settings;
  }

  // A refresh, always shown on the fake's fast display.
  void ShowRefresh() {
    refresh += 10;
    display->Refresh(vga, refresh, refresh * machine::ticksPerRefresh);
  }

  std::vector<uint32_t> Expected() {
    const host::IndexedPicture picture = host::TakePicture(vga, host::CursorVisibleAt(refresh));
    return Words(host::DrawRgbPicture(picture, host::Scale::nearest, {picture.width, picture.height}));
  }

  FakeWallClock clock{host::WallClock::Time{1000s}};
  FakeWindow fake;
  machine::Vga vga;
  machine::Keyboard keyboard;
  scratch::TemporaryDirectory scratchDirectory;
  const fs::path& directory = scratchDirectory.Path();
  std::unique_ptr<host::WindowFrontEnd> window;
  std::optional<host::Player> player;
  machine::FrontEnd* display = nullptr;
  uint64_t refresh = 0;
};

TEST_F(WindowFrontEndTest, OpensWithTheSettingsAndClosesWhenDone) {
  host::WindowSettings settings = Nearest();
  settings.aspect = host::PixelAspect::Square;
  settings.fullscreen = true;
  Open(settings);
  EXPECT_TRUE(fake.open);
  EXPECT_EQ(fake.settings.aspect, uint32_t{INTRO_WINDOW_ASPECT_SQUARE});
  EXPECT_NE(fake.settings.fullscreen, 0u);
  window.reset();
  EXPECT_FALSE(fake.open);
}

TEST_F(WindowFrontEndTest, AWindowThatCannotOpenIsAHostErrorWithTheModulesReason) {
  fake.failure = "cannot open the window: no room on the desktop";
  try {
    Open();
    FAIL() << "it opened";
  } catch (const host::HostError& error) {
    EXPECT_STREQ(error.what(), "cannot open the window: no room on the desktop");
  }
}

TEST_F(WindowFrontEndTest, APictureTheWindowCannotShowIsAHostError) {
  Open();
  fake.failure = "cannot fill the window's texture: out of memory";
  EXPECT_THROW(ShowRefresh(), host::HostError);
}

TEST_F(WindowFrontEndTest, HandsOverTheMonitorsPictureAndFollowsTheDac) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  EXPECT_EQ(fake.shownSize, (host::Size{320, 200}));
  EXPECT_EQ(fake.shown.back(), Expected());
  SetDacEntry(vga, 7, 63, 0, 0);
  ShowRefresh();
  EXPECT_EQ(fake.shown.back(), Expected());

  vga.SetMode(0x03);
  vga.Text().Write(std::string("the credit line\r\n"), 0x1E);
  ShowRefresh();
  EXPECT_EQ(fake.shownSize, (host::Size{640, 400}));
  EXPECT_EQ(fake.shown.back(), Expected());
}

// Nearest neighbour is the GPU's from the picture at its own size, and so is sharp along an axis
// of a whole multiple; otherwise the picture comes drawn in its scale at its place in the window.
// Stretched to that place, it is the picture drawn there.
struct FilterCase {
  const char* name;
  host::Scale scale;
  host::PixelAspect aspect;
  bool text;
  host::Size drawable, handed, place;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class WindowFilters : public WindowFrontEndTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(WindowFilters, HandTheWindowThePictureAtTheSizeItIsDrawnAt) {
  const FilterCase& c = GetParam();
  host::WindowSettings settings;
  settings.scale = c.scale;
  settings.aspect = c.aspect;
  fake.drawable = c.drawable;
  Open(settings);
  DrawTestFrame(vga);
  if (c.text) {
    vga.SetMode(0x03);
    vga.Text().Write(std::string("the credit line\r\n"), 0x1E);
  }
  ShowRefresh();
  ASSERT_EQ(fake.shownSize, c.handed);
  const host::IndexedPicture picture = host::TakePicture(vga, host::CursorVisibleAt(refresh));
  if (c.handed == host::Size{picture.width, picture.height}) {
    EXPECT_EQ(fake.shown.back(), Words(host::DrawRgbPicture(picture, c.scale, c.handed)));
    return;
  }
  ASSERT_EQ(host::FitPicture(c.drawable, {picture.width, picture.height}, c.aspect),
            (host::Rect{(c.drawable.width - c.place.width) / 2, (c.drawable.height - c.place.height) / 2, c.place.width,
                        c.place.height}));
  EXPECT_EQ(Stretched(fake.shown.back(), c.handed, c.place), Words(host::DrawRgbPicture(picture, c.scale, c.place)));
}

constexpr auto monitor = host::PixelAspect::Monitor;
INSTANTIATE_TEST_SUITE_P(
    Scales, WindowFilters,
    ::testing::Values(
        FilterCase{"Nearest", host::Scale::nearest, monitor, false, {1280, 960}, {320, 200}, {1280, 960}},
        FilterCase{"SharpWholeColumns", host::Scale::sharp, monitor, false, {960, 720}, {320, 720}, {960, 720}},
        FilterCase{"SharpWholeColumnsAt1280", host::Scale::sharp, monitor, false, {1280, 960}, {320, 960}, {1280, 960}},
        FilterCase{"SharpTextWholeColumns", host::Scale::sharp, monitor, true, {1280, 960}, {640, 960}, {1280, 960}},
        FilterCase{"SharpWholeRows", host::Scale::sharp, monitor, false, {1067, 800}, {1067, 200}, {1067, 800}},
        FilterCase{"SharpBesideBars", host::Scale::sharp, monitor, true, {1300, 720}, {960, 720}, {960, 720}},
        FilterCase{"SharpAtAWholeMultiple", host::Scale::sharp, monitor, false, {1600, 1200}, {320, 200}, {1600, 1200}},
        FilterCase{"SharpSquareText", host::Scale::sharp, host::PixelAspect::Square, true, {1280, 900}, {640, 400},
                   {1280, 800}},
        FilterCase{"Crt", host::Scale::crt, monitor, false, {1000, 750}, {1000, 750}, {1000, 750}},
        FilterCase{"CrtText", host::Scale::crt, monitor, true, {800, 800}, {800, 600}, {800, 600}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Ten seconds of refreshes against displays of several rates: each refresh is shown or dropped,
// every one shown is handed to the window, and the show keeps its own time.
struct PacingCase {
  const char* name;
  int64_t hostRate;          // vsyncs a second
  uint64_t shownAtLeast, shownAtMost;
};

void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class WindowPacing : public WindowFrontEndTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(WindowPacing, ShowsWhatTheDisplaysVsyncsCanShowInTheShowsOwnTime) {
  const PacingCase& c = GetParam();
  fake.framePeriod = 1'000'000'000 / c.hostRate;
  Open();
  constexpr uint64_t refreshes = 701;  // ten seconds and a little
  const host::WallClock::Time start = clock.Now();
  for (uint64_t r = 0; r < refreshes; ++r) display->Refresh(vga, r, r * machine::ticksPerRefresh);
  const host::RefreshSchedule::Statistics& statistics = window->Statistics();
  EXPECT_EQ(statistics.shown + statistics.Dropped(), refreshes);
  EXPECT_EQ(fake.shown.size(), statistics.shown);
  EXPECT_GE(statistics.shown, c.shownAtLeast);
  EXPECT_LE(statistics.shown, c.shownAtMost);
  EXPECT_EQ(statistics.late, 0u) << "the fake host never falls behind";
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start);
  EXPECT_NEAR(static_cast<double>(elapsed.count()), 10'000.0, 15.0) << "the show runs at 70.086 refreshes a second";
}

INSTANTIATE_TEST_SUITE_P(HostRates, WindowPacing,
                         ::testing::Values(PacingCase{"At60Hz", 60, 599, 602}, PacingCase{"At50Hz", 50, 499, 502},
                                           PacingCase{"At144Hz", 144, 701, 701}),
                         [](const ::testing::TestParamInfo<PacingCase>& instance) { return std::string(instance.param.name); });

TEST_F(WindowFrontEndTest, AsksTheDisplaysRateAgainWhenTheWindowMoves) {
  fake.framePeriod = 1'000'000'000 / 60;
  Open();
  fake.framePeriod = 1'000'000'000 / 144;
  fake.events.push_back(IntroWindowEvent{INTRO_WINDOW_EVENT_DISPLAY_CHANGED, 0, 0, 0, 0});
  for (uint64_t r = 0; r < 100; ++r) display->Refresh(vga, r, r * machine::ticksPerRefresh);
  EXPECT_GE(window->Statistics().shown, 99u) << "a 144 Hz display shows every refresh";
}

TEST_F(WindowFrontEndTest, KeysGoIntoTheBiosBufferAndCtrlCOrCtrlPauseIsCtrlBreak) {
  Open();
  fake.Key(keyA);
  fake.Key(keyA, INTRO_WINDOW_MOD_LSHIFT);
  fake.Key(keyLeftShift, INTRO_WINDOW_MOD_LSHIFT);  // a modifier alone stores nothing
  ShowRefresh();
  EXPECT_EQ(Pc().Count(), 2);
  EXPECT_EQ(keyboard.ReadKey(), 0x1E61);
  EXPECT_EQ(keyboard.ReadKey(), 0x1E41);
  EXPECT_FALSE(machine::Keyboard::TakeBreak());
  // Esc is read as the PC's word and as the player's Quit, which takes it.
  fake.Key(keyEscape);
  host::KeyQueue queue;
  window->ReadKeys(queue);
  const std::optional<host::HostKey> escape = queue.Take();
  ASSERT_TRUE(escape.has_value());
  EXPECT_EQ(escape->bios, std::optional<uint16_t>(0x011B));
  EXPECT_EQ(escape->player, std::optional(host::PlayerKey::Quit));

  fake.Key(keyC, INTRO_WINDOW_MOD_LCTRL);
  display->ScreenWritten(vga, 0);
  EXPECT_TRUE(machine::Keyboard::TakeBreak()) << "between refreshes too";
  fake.Key(keyPause, INTRO_WINDOW_MOD_RCTRL);
  ShowRefresh();
  EXPECT_TRUE(machine::Keyboard::TakeBreak());
  EXPECT_EQ(Pc().Count(), 0) << "Ctrl-Break is not a key in the buffer";
}

TEST_F(WindowFrontEndTest, ClosingTheWindowStopsTheProgramAtOnceWith255) {
  Open();
  for (const bool atRefresh : {true, false}) {
    fake.Close();
    try {
      if (atRefresh) {
        ShowRefresh();
      } else {
        display->ScreenWritten(vga, 0);
      }
      ADD_FAILURE() << "the program went on, " << (atRefresh ? "at a refresh" : "at a screen write");
    } catch (const machine::ProgramStop& stop) {
      EXPECT_EQ(stop.exitCode, 255);
    }
  }
}

TEST_F(WindowFrontEndTest, F11AndAltEnterToggleFullscreenButNotWhenRepeated) {
  Open();
  fake.Key(INTRO_WINDOW_KEY_F11);
  fake.Key(INTRO_WINDOW_KEY_F11, 0, true);
  fake.Key(INTRO_WINDOW_KEY_RETURN, INTRO_WINDOW_MOD_RALT);
  ShowRefresh();
  EXPECT_EQ(fake.fullscreenToggles, 2);
  EXPECT_EQ(Pc().Count(), 0) << "the window's keys, not the PC's";

  fake.fullscreenFails = true;  // reported, and the show goes on
  fake.Key(INTRO_WINDOW_KEY_F11);
  EXPECT_NO_THROW(ShowRefresh());
}

TEST_F(WindowFrontEndTest, EscInFullscreenLeavesItAndADoubleClickTogglesIt) {
  Open();
  fake.DoubleClick();
  ShowRefresh();
  EXPECT_EQ(fake.fullscreenToggles, 1);
  fake.Key(keyEscape);
  fake.Key(keyEscape, 0, true);  // held: fullscreen left once, and windowed the repeat is no quit either
  EXPECT_NO_THROW(ShowRefresh()) << "Esc in fullscreen leaves it, never quits";
  EXPECT_EQ(fake.fullscreenToggles, 2);
  EXPECT_FALSE(fake.fullscreen);
  fake.Key(keyEscape);
  try {
    ShowRefresh();
    ADD_FAILURE() << "windowed, Esc quits";
  } catch (const machine::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
  EXPECT_EQ(fake.fullscreenToggles, 2);
}

// Each notch as far as an arrow key: the wheel's seeks are the player's (a run again), in order.
TEST_F(WindowFrontEndTest, TheWheelSeeksANotchAsFarAsAnArrowKey) {
  struct Case {
    int notches;
    std::vector<host::PlayerKey> keys;
  };
  for (const Case& given : {Case{1, {host::PlayerKey::SeekForward}}, Case{-2, {host::PlayerKey::SeekBack, host::PlayerKey::SeekBack}},
                            Case{3, std::vector(3, host::PlayerKey::SeekForward)}}) {
    Open();
    fake.events.push_back(IntroWindowEvent{INTRO_WINDOW_EVENT_WHEEL, given.notches, 0, 0, 0});
    host::KeyQueue queue;
    window->ReadKeys(queue);
    std::vector<host::PlayerKey> read;
    while (const std::optional<host::HostKey> key = queue.Take()) {
      ASSERT_TRUE(key->player.has_value());
      EXPECT_FALSE(key->bios.has_value()) << "the wheel is not the PC's";
      read.push_back(*key->player);
    }
    EXPECT_EQ(read, given.keys) << given.notches << " notches";
  }
}

TEST_F(WindowFrontEndTest, CCyclesTheScaleTheWindowDrawsWith) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  EXPECT_EQ(fake.shownSize, (host::Size{320, 200})) << "nearest: the picture at its own size";
  const host::Size fitted{960, 720};  // 320 x 200 at 4:3 fills the 960 x 720 drawable, 3.6 rows a row
  struct Step {
    host::Scale scale;
    host::Size handed;
  };
  // Sharp's columns are a whole factor (3) there: drawn 320 wide, stretched by the window.
  for (const Step& step : {Step{host::Scale::sharp, {320, 720}}, Step{host::Scale::crt, fitted},
                           Step{host::Scale::nearest, {320, 200}}}) {
    EXPECT_EQ(window->NextScale(), step.scale);
    EXPECT_TRUE(window->NeedsRedraw()) << "the picture drawn again in the new scale";
    const std::size_t before = fake.shownHashes.back();
    ShowRefresh();
    EXPECT_EQ(fake.shownSize, step.handed) << host::ScaleName(step.scale);
    EXPECT_NE(fake.shownHashes.back(), before) << host::ScaleName(step.scale) << " draws otherwise";
  }
}

TEST_F(WindowFrontEndTest, F12WritesTheShownPictureNotTheVgaAsItIsNow) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  const host::IndexedPicture shown = window->ShownPicture();
  vga.Pixels()[0] ^= 0xFF;  // drawn since, not shown
  fake.Key(INTRO_WINDOW_KEY_F12);
  fake.Key(INTRO_WINDOW_KEY_F12, 0, true);  // a held key writes one
  fake.Key(INTRO_WINDOW_KEY_F12);
  display->ScreenWritten(vga, 0);
  EXPECT_EQ(scratch::SortedNames(directory), (std::vector<std::string>{"tarvolink-0001.png", "tarvolink-0002.png"}));
  EXPECT_EQ(window->ShownPicture(), shown);
  EXPECT_EQ(Pc().Count(), 0) << "F12 is the window's, not the PC's";
  // The player says the file's name over the picture, from the note the window leaves once.
  EXPECT_EQ(window->TakeNote(), std::nullopt) << "taken by the player with the keys";
  fake.Key(INTRO_WINDOW_KEY_F12);
  host::KeyQueue queue;
  window->ReadKeys(queue);
  EXPECT_EQ(window->TakeNote(), std::optional<std::string>("screenshot tarvolink-0003.png"));
  EXPECT_EQ(window->TakeNote(), std::nullopt) << "once";
  fake.Key(INTRO_WINDOW_KEY_F12);
  ShowRefresh();
  const std::vector<uint32_t>& drawn = fake.shown.back();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), 0xFFFF55u), drawn.end()) << "no line over the picture names the file";
}

TEST_F(WindowFrontEndTest, AfterTheEndTheLastScreenStaysUntilAKeyThatThePcWouldSee) {
  Open();
  DrawTestFrame(vga);
  ShowRefresh();
  vga.SetMode(0x03);
  vga.Text().Write("the credit line\r\n");
  fake.Key(keyLeftShift, INTRO_WINDOW_MOD_LSHIFT);  // these do not end the wait
  fake.Key(INTRO_WINDOW_KEY_F12);
  fake.Key(INTRO_WINDOW_KEY_F11);
  const host::WallClock::Time ended = clock.Now();
  fake.later.push_back({ended + 2s, IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, keyX, 0, 0, 0}});
  display->ProgramEnded(vga, 0, 0);

  EXPECT_GE(clock.Now(), ended + 2s) << "it waited for the key";
  EXPECT_LT(clock.Now(), ended + 2s + 150ms) << "and ended soon after it";
  EXPECT_TRUE(fs::exists(directory / "tarvolink-0001.png")) << "F12 still works after the end";
  EXPECT_EQ(fake.fullscreenToggles, 1);
  EXPECT_EQ(Pc().Count(), 0) << "keys after the end are nobody's";
  // The credit line at once, then again at each blink of the cursor: 16 refreshes on, 16 off.
  ASSERT_GE(fake.shown.size(), 2u + 2 * 70 / 16 - 1);
  EXPECT_EQ(fake.shownSize, (host::Size{640, 400}));
  EXPECT_NE(fake.shown[fake.shown.size() - 1], fake.shown[fake.shown.size() - 2]) << "the cursor blinks";
}

TEST_F(WindowFrontEndTest, AfterTheEndClosingOrCtrlBreakEndsTheWait) {
  Open();
  const host::WallClock::Time ended = clock.Now();
  fake.later.push_back({ended + 1s, IntroWindowEvent{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0, 0}});
  display->ProgramEnded(vga, 0, 0);
  EXPECT_GE(clock.Now(), ended + 1s);
  EXPECT_LT(clock.Now(), ended + 1s + 150ms);

  machine::Keyboard::PressBreak();  // Ctrl-C on the terminal
  const int waits = fake.waits;
  display->ProgramEnded(vga, 0, 0);
  EXPECT_EQ(fake.waits, waits) << "it did not wait";
}

TEST_F(WindowFrontEndTest, ExitAtEndKeepsTheLastScreenUpForThreeSecondsThenCloses) {
  host::WindowSettings settings = Nearest();
  settings.exitAtEnd = true;
  Open(settings);
  vga.SetMode(0x03);
  vga.Text().Write("the credit line\r\n");
  const host::WallClock::Time ended = clock.Now();
  display->ProgramEnded(vga, 0, 0);
  EXPECT_GE(clock.Now(), ended + 3s);
  EXPECT_LT(clock.Now(), ended + 3s + 150ms);
  // The credit line (text row 0) as the screen has it; the closing hint is at the bottom.
  const std::vector<uint32_t> expected = Expected();
  const auto credit = [](const std::vector<uint32_t>& words) {
    return std::vector<uint32_t>(words.begin(), words.begin() + 16 * 640);
  };
  EXPECT_EQ(credit(fake.shown.back()), credit(expected));
  EXPECT_NE(fake.shown.back(), expected) << "the hint says how to close";
}

// ---- the player's keys, on the real show, paced by the fake clock ----

constexpr int keyPeriod = 55, keyComma = 54, keyQ = 20, keyLeft = INTRO_WINDOW_KEY_LEFT;
constexpr int overlayRows = 4 + 2 * 18;  // the band of two overlay lines, from the bottom

// The rows of a 320 × 200 picture above the overlay's last two lines.
std::vector<uint32_t> ClearOfTheOverlay(const std::vector<uint32_t>& words) {
  return std::vector<uint32_t>(words.begin(), words.end() - overlayRows * 320);
}

bool HasOverlayText(const std::vector<uint32_t>& words) {
  return std::find(words.end() - overlayRows * 320, words.end(), 0xFFFF55u) != words.end();
}

// The player's rule, whichever driver read the key: a held key repeats a step, never a toggle.
TEST_F(WindowFrontEndTest, AHeldKeyRepeatsAStepButNeverPauseOrQuit) {
  Open();
  fake.Key(INTRO_WINDOW_KEY_SPACE, 0, false, ' ');
  const host::WallClock::Time now = clock.Now();
  for (const int key : {int{INTRO_WINDOW_KEY_SPACE}, keyEscape}) {
    fake.later.push_back({now + 10ms, IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, key, 0, 1, 0}});
  }
  fake.later.push_back({now + 20ms, IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, keyPeriod, 0, 1, '.'}});
  EXPECT_NO_THROW(ShowRefresh()) << "a held Esc quit";
  EXPECT_TRUE(player->Paused()) << "a held Space played on";
  EXPECT_GE(clock.Now(), now + 20ms) << "the held '.' stepped out of the hold";
}

class WindowPlayerTest : public WindowFrontEndTest {
 protected:
  WindowPlayerTest() { fake.keepEveryPicture = false; }

  // Plays the show at noon in the window; `atEachPicture` sees every picture handed over.
  int Play(host::WindowSettings settings = Nearest(), machine::Tick frameTicks = machine::ticksPerRefresh,
           std::optional<machine::Tick> from = std::nullopt) {
    host::PlayerSettings playerSettings;
    playerSettings.from = from.value_or(0);
    playerSettings.fromAsked = from.has_value();
    playerSettings.machine.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
    playerSettings.machine.frameTicks = frameTicks;
    Open(settings, playerSettings);
    ResetShowState();
    const int exitCode = player->Play(host::Program{ProgramEntry, ResetShowState});
    passes = player->Passes();
    return exitCode;
  }

  void KeyAt(std::chrono::milliseconds after, int key, int32_t character = 0, uint32_t modifiers = 0) {
    fake.later.push_back({start + after, IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, key, modifiers, 0, character}});
  }

  const host::WallClock::Time start = clock.Now();
  uint64_t passes = 0;
};

TEST_F(WindowPlayerTest, SpacePausesThePictureAndThePcsClockAndEscEndsWith255) {
  using namespace std::chrono_literals;
  KeyAt(2000ms, INTRO_WINDOW_KEY_SPACE);
  KeyAt(5000ms, INTRO_WINDOW_KEY_SPACE);
  KeyAt(6100ms, INTRO_WINDOW_KEY_ESCAPE);
  EXPECT_EQ(Play(), 255);
  EXPECT_GE(clock.Now(), start + 6100ms);
  EXPECT_LT(clock.Now(), start + 6200ms);
  // Three of the six seconds were paused: the PC's clock stood still, and no picture came.
  EXPECT_EQ(fake.title, "tarvolink - 0:03 - The cloud - ended");
  EXPECT_GT(fake.pictures, 3 * 70 - 5);
  EXPECT_LT(fake.pictures, 3 * 70 + 25) << "playing all six seconds would show twice as many";
  EXPECT_EQ(passes, 1u);
}

TEST_F(WindowPlayerTest, PausedTheHeldPictureSaysSoAndDotAndCommaStepOneRefresh) {
  using namespace std::chrono_literals;
  KeyAt(2000ms, INTRO_WINDOW_KEY_SPACE);
  KeyAt(2500ms, keyPeriod, '.');
  KeyAt(3000ms, keyComma, ',');
  KeyAt(3500ms, keyQ, 'q');
  fake.keepEveryPicture = true;
  EXPECT_EQ(Play(), 255);
  // Clear of the lines, which name the refresh once stepping. The last picture is the quit's own
  // ("ended"); the one before it was held.
  const std::vector<std::size_t>& hashes = fake.shownHashesClearOfLines;
  ASSERT_EQ(fake.shown.size(), hashes.size());
  ASSERT_GE(hashes.size(), 4u);
  const std::size_t last = hashes.size() - 2;
  EXPECT_NE(hashes[last - 1], hashes[last - 2]) << "'.' showed the next refresh";
  EXPECT_EQ(hashes[last], hashes[last - 2]) << "',' showed the one before again";
  EXPECT_EQ(passes, 2u) << "',' ran the program again";
  EXPECT_TRUE(HasOverlayText(fake.shown[last])) << "'paused' is over the held picture";
  EXPECT_TRUE(HasOverlayText(fake.shown.back())) << "'ended' is over the last picture";
  EXPECT_EQ(fake.title, "tarvolink - 0:02 - The cloud - ended");
  EXPECT_EQ(Pc().Count(), 0) << "the player's keys are not the PC's";
}

TEST_F(WindowPlayerTest, LeftShowsWhatARunStartedThereShows) {
  using namespace std::chrono_literals;
  // The key is taken at refresh 561 (8.005 s): back to 561 - 350.
  KeyAt(8000ms, keyLeft);
  KeyAt(8010ms, INTRO_WINDOW_KEY_ESCAPE);  // taken at the refresh after the seek's, 8.019 s
  EXPECT_EQ(Play(), 255);
  EXPECT_EQ(passes, 2u);
  const std::vector<uint32_t> afterSeek = ClearOfTheOverlay(fake.shown.back());
  const std::string titleAfterSeek = fake.title;

  const host::WallClock::Time fresh = clock.Now();
  fake.later.push_back({fresh + 5ms, IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, INTRO_WINDOW_KEY_ESCAPE, 0, 0, 0}});
  EXPECT_EQ(Play(Nearest(), machine::ticksPerRefresh, (561 - 350) * machine::ticksPerRefresh), 255);
  EXPECT_EQ(passes, 1u);
  EXPECT_TRUE(ClearOfTheOverlay(fake.shown.back()) == afterSeek) << "the seek showed another picture";
  EXPECT_EQ(fake.title, titleAfterSeek);
}

TEST_F(WindowPlayerTest, PgDnAndPgUpAreThePlayersChapterKeysNotThePcs) {
  using namespace std::chrono_literals;
  KeyAt(1000ms, INTRO_WINDOW_KEY_PAGE_DOWN);  // the tunnel, at 7.18 s
  KeyAt(1100ms, INTRO_WINDOW_KEY_PAGE_DOWN);  // near its start: the tunnel sweep, at 14.3 s
  KeyAt(1200ms, INTRO_WINDOW_KEY_PAGE_UP);    // near its start: the tunnel again
  KeyAt(1300ms, INTRO_WINDOW_KEY_ESCAPE);
  EXPECT_EQ(Play(), 255);
  EXPECT_EQ(passes, 4u) << "each chapter key ran the program again";
  EXPECT_EQ(fake.title, "tarvolink - 0:07 - The tunnel - ended");
  EXPECT_EQ(Pc().Count(), 0) << "the player's keys are not the PC's";
}

TEST_F(WindowPlayerTest, CtrlCTwiceIsOneCtrlBreakWithANoteInTheNextPicture) {
  using namespace std::chrono_literals;
  fake.keepEveryPicture = true;
  KeyAt(300ms, keyC, 'c', INTRO_WINDOW_MOD_LCTRL);  // taken at refresh 22, 313.9 ms
  KeyAt(600ms, keyC, 'c', INTRO_WINDOW_MOD_LCTRL);
  host::WindowSettings settings = Nearest();
  settings.exitAtEnd = true;
  EXPECT_EQ(Play(settings, 0), 255) << "acted on after the credit line, as the show does";
  std::size_t firstWithText = 0;
  while (firstWithText < fake.shown.size() &&
         std::find(fake.shown[firstWithText].begin(), fake.shown[firstWithText].end(), 0xFFFF55u) ==
             fake.shown[firstWithText].end()) {
    ++firstWithText;
  }
  EXPECT_EQ(firstWithText, 22u) << "the note is in the picture drawn right after the key";
  EXPECT_EQ(Pc().Count(), 0);
}

// Drawn larger than the VGA's (sharp at 960 x 720: rows drawn 720 high, columns three times by the
// GPU), the lines grow with the picture: each of the font's pixels three a side on the window,
// below the margin three times as wide.
TEST_F(WindowPlayerTest, AFilterDrawnAtTheWindowsSizeHasTheLinesAtItsScale) {
  using namespace std::chrono_literals;
  KeyAt(2000ms, INTRO_WINDOW_KEY_SPACE);
  KeyAt(2500ms, keyQ, 'q');
  host::WindowSettings settings;
  settings.scale = host::Scale::sharp;
  EXPECT_EQ(Play(settings), 255);
  ASSERT_EQ(fake.shownSize, (host::Size{320, 720}));
  const std::vector<uint32_t> words = Stretched(fake.shown.back(), fake.shownSize, {960, 720});
  int top = 720, bottom = -1, left = 960, right = -1;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 960; ++x) {
      if (words[static_cast<std::size_t>(y) * 960 + static_cast<std::size_t>(x)] != 0xFFFF55u) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(bottom, 0) << "'paused' is over the held picture";
  EXPECT_LE(bottom, 720 - 1 - 3 * 5) << "above the margin and the band's room, at three times";
  EXPECT_GE(left, 3 * 5);
  EXPECT_GT(bottom - top, 16) << "taller than the font at its own size";
  EXPECT_GE(top, 720 - 3 * (4 + 1 + 16)) << "within the last line's band";
  EXPECT_EQ((bottom - top + 1) % 3, 0) << "each scan line of the font three rows";
  EXPECT_EQ((right - left + 1) % 3, 0) << "each column of the font three pixels";
}

TEST_F(WindowPlayerTest, ExitAtEndKeepsTheCreditLineUpForThreeSecondsSayingHowToClose) {
  host::WindowSettings settings = Nearest();
  settings.exitAtEnd = true;
  EXPECT_EQ(Play(settings, 0), 0);
  EXPECT_EQ(fake.shownSize, (host::Size{640, 400}));
  EXPECT_TRUE(std::find(fake.shown.back().begin(), fake.shown.back().end(), 0xFFFF55u) != fake.shown.back().end())
      << "the closing hint over the text screen";
}

}  // namespace
