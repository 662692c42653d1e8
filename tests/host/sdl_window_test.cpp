// The window module on SDL's offscreen video and software renderer: the window's size, the
// pictures it draws, read back, against the picture scaled as specified; fullscreen; its events
// as the program receives them; and its table as the program calls it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"
#include "host/window/module_window.h"
#include "host/window/texture_pixels.h"
#include "host/window/window_icon_file.h"
#include "host/window_module/window_layout.h"
#include "host/window_module/sdl_window.h"
#include "host/window_api/window_module_api.h"

// The module's entry point, linked into the test and called directly, where the program would load
// it. The type is a function type, so this declares a function; C linkage keeps its name plain.
extern "C" IntroWindowModuleEntry intro_window_module;

namespace {

using host::PixelAspect;
using host::window_module::SdlWindow;

// A picture in which neighbouring pixels differ in every colour.
host::RgbPicture TestPicture(int width, int height) {
  host::RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Green depends on the column alone and blue on the row alone, while red mixes both, so a
      // mismatch hints at the axis that is off. The casts wrap at 256.
      picture.pixels[static_cast<std::size_t>(y * width + x)] =
          host::Rgb{static_cast<uint8_t>(x * 7 + y * 13), static_cast<uint8_t>(x * 3 % 256 + 1),
                    static_cast<uint8_t>(255 - y)};
    }
  }
  return picture;
}

// Rows follow each other without padding, so the pitch of these words is the picture's width.
std::vector<uint32_t> Words(const host::RgbPicture& picture) {
  std::vector<uint32_t> words;
  for (const host::Rgb& pixel : picture.pixels) words.push_back(host::TexturePixel(pixel));
  return words;
}

// The source pixels a destination pixel may show: the one under its centre, and its neighbour
// too when the centre lies within 1/32 of a pixel of the border between them (the renderer
// steps through the source in fixed point).
struct Candidates {
  // Both ends are included; they are equal when just one source pixel will do.
  int first, last;
};
Candidates SourcePixels(int destination, int destinationSize, int sourceSize) {
  // The destination pixel's centre in source pixels. With 320 columns shown 800 wide, pixel 2 has
  // its centre at 2.5 × 320 / 800 = 1.0, right on a border, so columns 0 and 1 are both accepted;
  // pixel 3 is at 1.4 and must show column 1.
  const double position = (destination + 0.5) * sourceSize / destinationSize;
  const int under = static_cast<int>(std::floor(position));
  const double fraction = position - under;
  Candidates candidates{under, under};
  // The bounds checks keep the neighbour inside the picture: the first pixel has none before it
  // and the last none after it.
  if (fraction < 1.0 / 32 && under > 0) candidates.first = under - 1;
  if (fraction > 1.0 - 1.0 / 32 && under + 1 < sourceSize) candidates.last = under + 1;
  return candidates;
}

// A window's contents, row by row without padding, at its drawable size.
struct Drawn {
  host::Size size;
  std::vector<uint32_t> words;
};

Drawn ReadBack(SdlWindow& window) {
  const IntroWindowState state = window.State();
  // The drawable size counts pixels, which on a scaled display can differ from the window's own
  // size. The buffer has to be sized before ReadBack, which fills it.
  Drawn drawn{host::Size{state.drawableWidth, state.drawableHeight}, {}};
  drawn.words.resize(static_cast<std::size_t>(state.drawableWidth) * static_cast<std::size_t>(state.drawableHeight));
  window.ReadBack(drawn.words);
  return drawn;
}

// Compares the window's pixels with the picture scaled into its letterbox, black around it;
// returns a description of the first mismatches, empty when all match.
std::string CompareWithScaledPicture(const Drawn& shown, const host::RgbPicture& picture, PixelAspect aspect) {
  // The letterbox comes from FitPicture, so these comparisons check the window against that
  // placement, not the placement itself.
  const host::Rect place = host::FitPicture(shown.size, host::Size{picture.width, picture.height}, aspect);
  std::ostringstream mismatches;
  int count = 0;
  for (int y = 0; y < shown.size.height; ++y) {
    for (int x = 0; x < shown.size.width; ++x) {
      // The top byte is masked off, as the picture's words are compared by their colours;
      // TexturePixel has to leave that byte 0 for a match.
      const uint32_t word = shown.words[static_cast<std::size_t>(y * shown.size.width + x)] & 0x00FFFFFF;
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      bool matches = false;
      if (!inside) {
        matches = word == 0;
      } else {
        const Candidates columns = SourcePixels(x - place.x, place.width, picture.width);
        const Candidates rows = SourcePixels(y - place.y, place.height, picture.height);
        // Near a border on both axes up to four source pixels are accepted, and matching one of
        // them is enough.
        for (int row = rows.first; row <= rows.last; ++row) {
          for (int column = columns.first; column <= columns.last; ++column) {
            matches |= word == host::TexturePixel(picture.pixels[static_cast<std::size_t>(row * picture.width + column)]);
          }
        }
      }
      // The count goes up for each mismatch, but the first five alone are described, so a picture
      // that is wrong throughout still gives a readable message.
      if (!matches && count++ < 5) {
        mismatches << "(" << x << ", " << y << ") is " << std::hex << word << std::dec << (inside ? "" : " outside")
                   << "; ";
      }
    }
  }
  if (count > 0) mismatches << count << " pixels differ in all";
  return mismatches.str();
}

void Show(SdlWindow& window, const host::RgbPicture& picture) {
  // These words are gone once this helper returns, and tests read the window back after that, so
  // the window may not depend on them beyond its own Show.
  const std::vector<uint32_t> words = Words(picture);
  window.Show(IntroWindowPicture{words.data(), picture.width, picture.height, picture.width});
}

class SdlWindowTest : public ::testing::Test {
 protected:
  // No display and no GL: the offscreen driver's own framebuffer under the software renderer.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }

  void Open(PixelAspect aspect = PixelAspect::Monitor, bool fullscreen = false) {
    // The last four values are the icon's words, its width and height (none here) and the
    // renderer; the CPU one goes with the software driver set above.
    const IntroWindowSettings settings{
        aspect == PixelAspect::Square ? uint32_t{INTRO_WINDOW_ASPECT_SQUARE} : uint32_t{INTRO_WINDOW_ASPECT_MONITOR},
        fullscreen ? 1u : 0u, -1, nullptr, nullptr, 0, 0, INTRO_WINDOW_RENDERER_CPU};
    window = std::make_unique<SdlWindow>(settings);
  }

  // Held by pointer so that each test opens the window with its own settings, and can close it
  // before opening another. The fixture's end closes what is left.
  std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlWindowTest, OpensBlackAtTheLargestMultipleOf320By240ThatFitsTheDesktop) {
  Open();
  const IntroWindowState state = window->State();
  EXPECT_EQ(state.width, 640) << "the offscreen desktop is 1024 x 768";
  EXPECT_EQ(state.height, 480);
  EXPECT_EQ(state.fullscreen, 0u);
  const Drawn drawn = ReadBack(*window);
  // Black may come back with its top byte clear or set. No word can be counted twice, so the two
  // counts add up to the whole window just when every pixel is black.
  EXPECT_EQ(std::count(drawn.words.begin(), drawn.words.end(), 0u) +
                std::count(drawn.words.begin(), drawn.words.end(), 0xFF000000u),
            static_cast<std::ptrdiff_t>(drawn.words.size()));
}

struct DrawCase {
  const char* name;
  int width, height;  // the window's size; 0: as opened
  PixelAspect aspect;
  host::Size picture;
};

// Has GoogleTest print a case's name in its messages instead of its raw bytes.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class SdlWindowDrawing : public SdlWindowTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SdlWindowDrawing, ShowsThePictureScaledIntoItsLetterboxOnBlack) {
  const DrawCase& c = GetParam();
  Open(c.aspect);
  // Resized through SDL itself after the opening, as a user would drag the window; the picture
  // shown next must already follow the new size.
  if (c.width > 0) SDL_SetWindowSize(window->NativeWindow(), c.width, c.height);
  const host::RgbPicture picture = TestPicture(c.picture.width, c.picture.height);
  Show(*window, picture);
  const Drawn shown = ReadBack(*window);
  if (c.width > 0) {
    // Checks that the resize took effect; without it the comparison below could pass at the size
    // the window opened with.
    EXPECT_EQ(shown.size, (host::Size{c.width, c.height}));
  }
  EXPECT_EQ(CompareWithScaledPicture(shown, picture, c.aspect), "");
}

// The program's two picture sizes: the monitor shows both at 4:3, so neither has square pixels
// there.
constexpr host::Size graphics{320, 200}, text{640, 400};

// At 4:3 a 1000 × 600 window holds the picture at 800 × 600 with 100 black columns on each side,
// and a 500 × 700 one at 500 × 375 with black above and below. The size of 777 × 555 gives 740 ×
// 555, no whole multiple of 320 or 200.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SdlWindowDrawing,
    ::testing::Values(DrawCase{"GraphicsAsOpened", 0, 0, PixelAspect::Monitor, graphics},
                      DrawCase{"GraphicsPillarbox", 1000, 600, PixelAspect::Monitor, graphics},
                      DrawCase{"GraphicsLetterbox", 500, 700, PixelAspect::Monitor, graphics},
                      DrawCase{"GraphicsOddSize", 777, 555, PixelAspect::Monitor, graphics},
                      DrawCase{"GraphicsSquarePixels", 800, 600, PixelAspect::Square, graphics},
                      DrawCase{"TextAsOpened", 0, 0, PixelAspect::Monitor, text},
                      DrawCase{"TextPillarbox", 1000, 600, PixelAspect::Monitor, text},
                      DrawCase{"TextSquarePixels", 640, 480, PixelAspect::Square, text},
                      // Sharp along an axis of a whole factor comes that axis at the picture's own
                      // length, and SDL's stretch repeats each pixel exactly.
                      DrawCase{"WholeColumnsStretched", 1280, 960, PixelAspect::Monitor, {320, 960}},
                      DrawCase{"WholeTextColumnsStretched", 1280, 960, PixelAspect::Monitor, {640, 960}},
                      DrawCase{"WholeColumnsBesideBars", 1000, 720, PixelAspect::Monitor, {320, 720}},
                      DrawCase{"WholeRowsStretched", 1067, 800, PixelAspect::Monitor, {1067, 200}}),
    [](const ::testing::TestParamInfo<DrawCase>& instance) { return std::string(instance.param.name); });

TEST_F(SdlWindowTest, EachPictureReplacesTheLastWhateverItsSizeAndRowPitch) {
  Open();
  // A larger picture first: anything of it left over, or a texture kept at its size, would show in
  // the comparison.
  Show(*window, TestPicture(640, 400));
  // Rows of the next picture lie 400 words apart in its buffer, its last row at the very end.
  const host::RgbPicture picture = TestPicture(320, 200);
  // 199 full rows of 400 words and a last one of just 320: reading the last row at full pitch
  // would run past the buffer. The padding is a magenta the comparison would notice if the pitch
  // were taken for the width.
  std::vector<uint32_t> padded(static_cast<std::size_t>(400) * 199 + 320, 0x00FF00FF);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      padded[static_cast<std::size_t>(y * 400 + x)] = host::TexturePixel(picture.pixels[static_cast<std::size_t>(y * 320 + x)]);
    }
  }
  window->Show(IntroWindowPicture{padded.data(), 320, 200, 400});
  EXPECT_EQ(CompareWithScaledPicture(ReadBack(*window), picture, PixelAspect::Monitor), "");
}

TEST_F(SdlWindowTest, APictureDrawnIntoTheCanvasLentIsShownAsIs) {
  Open();
  // The sizes run through a change of shape and then the same shape twice, so both a new canvas
  // and one lent again are drawn into.
  for (const host::Size size : {text, graphics, graphics}) {
    const host::RgbPicture picture = TestPicture(size.width, size.height);
    const IntroWindowCanvas canvas = window->LendCanvas(size);
    // The pitch belongs to the window and may be more than the width, so rows are stepped by it
    // and never by the width.
    ASSERT_GE(canvas.pitch, size.width);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        canvas.words[y * canvas.pitch + x] = host::TexturePixel(picture.pixels[static_cast<std::size_t>(y * size.width + x)]);
      }
    }
    // The lent pointer comes back with the canvas's own shape, which is how a picture drawn in
    // place is handed over.
    window->Show(IntroWindowPicture{canvas.words, canvas.width, canvas.height, canvas.pitch});
    EXPECT_EQ(CompareWithScaledPicture(ReadBack(*window), picture, PixelAspect::Monitor), "")
        << size.width << " x " << size.height;
  }
  const IntroWindowCanvas canvas = window->LendCanvas(graphics);
  // The same pointer with another width and height must be refused, not shown as an ordinary
  // picture.
  EXPECT_THROW(window->Show(IntroWindowPicture{canvas.words, 100, 100, canvas.pitch}), host::window_module::WindowError)
      << "the canvas lent, taken for another shape";
}

TEST_F(SdlWindowTest, APictureOfNoSizeOrAShortPitchIsRefused) {
  Open();
  // Enough for 10 × 10, so each picture below is wrong in one respect: no width, a pitch one short
  // of the width, or no words.
  const std::vector<uint32_t> words(100);
  for (const IntroWindowPicture& picture : {IntroWindowPicture{words.data(), 0, 10, 10},
                                            IntroWindowPicture{words.data(), 10, 10, 9},
                                            IntroWindowPicture{nullptr, 10, 10, 10}}) {
    EXPECT_THROW(window->Show(picture), host::window_module::WindowError)
        << picture.width << " x " << picture.height << ", pitch " << picture.pitch;
  }
}

// Begins fullscreen, so the first toggle must leave it and the second return to it. The flag is
// tested against 0 rather than 1.
TEST_F(SdlWindowTest, FullscreenAtTheStartAndToggled) {
  Open(PixelAspect::Monitor, true);
  EXPECT_NE(window->State().fullscreen, 0u);
  window->ToggleFullscreen();
  EXPECT_EQ(window->State().fullscreen, 0u);
  window->ToggleFullscreen();
  EXPECT_NE(window->State().fullscreen, 0u);
}

// Puts a key press in SDL's queue as if it came from the keyboard. SDL copies the event, so the
// local one may go out of scope.
void PushKey(SDL_Scancode key, uint16_t modifiers, bool repeated) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeated ? 1 : 0;
  event.key.keysym.scancode = key;
  // Filled in as SDL would for a real key; the test below expects the scancode to be reported, not
  // this symbol.
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void PushWindowEvent(SDL_Window* window, SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  // Window events carry the ID of the window they concern, so they are addressed to the one under
  // test.
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = static_cast<uint8_t>(id);
  SDL_PushEvent(&event);
}

TEST_F(SdlWindowTest, ReportsKeysWithSdlsNumbersAndTheWindowsOwnEventsPlainly) {
  Open();
  // Opening a window can queue events of its own; they are drained first, or they would come
  // before the expected ones.
  while (window->NextEvent()) {
  }  // what the window system said at the opening
  PushKey(SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, false);
  PushKey(SDL_SCANCODE_PAUSE, KMOD_RCTRL, true);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;  // not the program's concern
  SDL_PushEvent(&motion);
  PushWindowEvent(window->NativeWindow(), SDL_WINDOWEVENT_EXPOSED);
  // The mouse: a single click and the right button's double-click are nobody's; the left's
  // double-click is, and the wheel by its notches, a flipped wheel's turned back.
  for (const auto& [button, clicks] : {std::pair{SDL_BUTTON_LEFT, 1}, std::pair{SDL_BUTTON_RIGHT, 2}, std::pair{SDL_BUTTON_LEFT, 2}}) {
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = static_cast<uint8_t>(button);
    click.button.clicks = static_cast<uint8_t>(clicks);
    SDL_PushEvent(&click);
  }
  // The wheel turned by 0 notches must report nothing. The flipped one gives 3 and is expected as
  // -3.
  for (const auto& [notches, direction] : {std::pair{2, SDL_MOUSEWHEEL_NORMAL}, std::pair{0, SDL_MOUSEWHEEL_NORMAL},
                                         std::pair{3, SDL_MOUSEWHEEL_FLIPPED}}) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = notches;
    wheel.wheel.direction = static_cast<uint32_t>(direction);
    SDL_PushEvent(&wheel);
  }
  PushWindowEvent(window->NativeWindow(), SDL_WINDOWEVENT_DISPLAY_CHANGED);
  // A window's close request and SDL's quit are both reported as CLOSE, hence two of them at the
  // end of the expected list.
  PushWindowEvent(window->NativeWindow(), SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  // `key` has two uses: the scancode of a key press, and the notches of a wheel event. It is 0 for
  // the others.
  struct Expected {
    uint32_t type;
    int32_t key;
    uint32_t modifiers, repeated;
  };
  // SDL's queue keeps its order, so the list is the events pushed above in sequence, with the
  // ignored ones left out: the mouse motion, two of the clicks and the still wheel.
  for (const Expected& expected : {
           Expected{INTRO_WINDOW_EVENT_KEY_DOWN, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, 0},
           Expected{INTRO_WINDOW_EVENT_KEY_DOWN, SDL_SCANCODE_PAUSE, KMOD_RCTRL, 1},
           Expected{INTRO_WINDOW_EVENT_REDRAW, 0, 0, 0},
           Expected{INTRO_WINDOW_EVENT_DOUBLE_CLICK, 0, 0, 0},
           Expected{INTRO_WINDOW_EVENT_WHEEL, 2, 0, 0},
           Expected{INTRO_WINDOW_EVENT_WHEEL, -3, 0, 0},
           Expected{INTRO_WINDOW_EVENT_DISPLAY_CHANGED, 0, 0, 0},
           Expected{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0},
           Expected{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0},
       }) {
    const std::optional<IntroWindowEvent> event = window->NextEvent();
    // Asserted, because the lines below look into the event.
    ASSERT_TRUE(event) << "expected an event of type " << expected.type;
    EXPECT_EQ(event->type, expected.type);
    EXPECT_EQ(event->key, expected.key);
    EXPECT_EQ(event->modifiers, expected.modifiers);
    EXPECT_EQ(event->repeated, expected.repeated);
  }
  // Nothing may be left over: an event that should have been ignored would turn up here if not
  // earlier.
  EXPECT_FALSE(window->NextEvent());
}

// The icon is handed over as words and set once the window exists: a window opens with one, with
// none, and with a size but no words (taken as none), and draws as ever.
TEST_F(SdlWindowTest, OpensWithAnIconAndWithNone) {
  std::vector<uint32_t> icon(64 * 64);
  // Opaque pixels of scattered colours. The product is shifted before the cast, and the OR sets
  // the top byte whatever the shift leaves there: i = 1 gives 0xFF9E3779.
  for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const host::RgbPicture picture = TestPicture(320, 200);
  struct IconCase {
    const char* name;
    const uint32_t* words;
    int32_t width, height;
  };
  for (const IconCase& c : {IconCase{"an icon", icon.data(), 64, 64}, IconCase{"none", nullptr, 0, 0},
                            IconCase{"a size without words", nullptr, 64, 64}, IconCase{"no size", icon.data(), 0, 0}}) {
    SCOPED_TRACE(c.name);
    const IntroWindowSettings settings{INTRO_WINDOW_ASPECT_MONITOR, 0u, -1, nullptr, c.words, c.width, c.height,
                                       INTRO_WINDOW_RENDERER_CPU};
    // Closed first, because the assignment below builds the new window before it destroys the old
    // one, and two would be open at once.
    window.reset();
    ASSERT_NO_THROW(window = std::make_unique<SdlWindow>(settings));
    Show(*window, picture);
    // The picture is compared in each case, so an icon must not disturb the drawing.
    EXPECT_EQ(CompareWithScaledPicture(ReadBack(*window), picture, PixelAspect::Monitor), "");
  }

  // Through the table, with the program's own icon decoded from the build tree.
  uint32_t offered = 0;
  const IntroWindowModule* module = intro_window_module(INTRO_WINDOW_MODULE_VERSION, &offered);
  ASSERT_NE(module, nullptr);
  // The fixture's last window is closed before the table opens one of its own.
  window.reset();
  const std::optional<host::ArgbPicture> programIcon = host::LoadWindowIcon(INTRO_PROGRAM_FOLDER);
  ASSERT_TRUE(programIcon);
  // The icon is passed by pointer into `programIcon`, which is declared earlier and so outlives
  // the window.
  host::ModuleWindow withIcon(*module, PixelAspect::Monitor, false, std::nullopt, &*programIcon);
  EXPECT_EQ(withIcon.State().width, 640);
}

// The table the program loads, called as the program calls it.
TEST_F(SdlWindowTest, TheModulesTableOpensShowsAndReadsBackThroughThePlainInterface) {
  uint32_t offered = 0;
  const IntroWindowModule* module = intro_window_module(INTRO_WINDOW_MODULE_VERSION, &offered);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(offered, INTRO_WINDOW_MODULE_VERSION);
  EXPECT_EQ(module->version, INTRO_WINDOW_MODULE_VERSION);
  // A version the module does not have gets no table, but `offered` still reports the one it does
  // have, so a caller can name both.
  EXPECT_EQ(intro_window_module(INTRO_WINDOW_MODULE_VERSION + 1, &offered), nullptr);
  EXPECT_EQ(offered, INTRO_WINDOW_MODULE_VERSION);
  EXPECT_NE(module->display_reachable(), 0) << "the driver SDL_VIDEODRIVER names";

  // With square pixels the window opens at 640 × 400, twice the 320 × 200 picture, where the
  // monitor's aspect gives 640 × 480.
  host::ModuleWindow moduleWindow(*module, PixelAspect::Square, false);
  const host::RgbPicture picture = TestPicture(320, 200);
  const std::vector<uint32_t> words = Words(picture);
  moduleWindow.Show(words, host::Size{320, 200}, 320);
  host::ModuleWindow::Pixels read = moduleWindow.ReadBack();
  EXPECT_EQ(read.size, (host::Size{640, 400}));
  EXPECT_EQ(CompareWithScaledPicture(Drawn{read.size, read.words}, picture, PixelAspect::Square), "");
  const host::RgbPicture other = TestPicture(640, 400);
  // This picture is exactly the window's size, so it appears pixel for pixel. It also differs in
  // size from the last one shown, and the canvas has to follow.
  const host::ModuleWindow::Canvas canvas = moduleWindow.LendCanvas(host::Size{640, 400});
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Stepped by the canvas's pitch, which need not be 640, while the source is packed at 640.
      canvas.words[static_cast<std::size_t>(y * canvas.pitch + x)] =
          host::TexturePixel(other.pixels[static_cast<std::size_t>(y * 640 + x)]);
    }
  }
  moduleWindow.Show(canvas);
  read = moduleWindow.ReadBack();
  EXPECT_EQ(CompareWithScaledPicture(Drawn{read.size, read.words}, other, PixelAspect::Square), "");
  EXPECT_GT(moduleWindow.HostFramePeriod().count(), 0);
  // No event is required to come: the call has to return, at the latest after its millisecond.
  moduleWindow.WaitForEvent(std::chrono::milliseconds(1));

  try {
    // A pitch of 100 is short of the 320 pixels in a row. Through the table the refusal arrives as
    // a HostError, not the WindowError that SdlWindow throws when used directly, and its text must
    // come across unchanged.
    moduleWindow.Show(words, host::Size{320, 200}, 100);
    FAIL() << "a short pitch was shown";
  } catch (const host::HostError& error) {
    EXPECT_STREQ(error.what(), "cannot show a picture of 320 x 200 pixels, 100 a row") << "the module's own message";
  }
}

}  // namespace
