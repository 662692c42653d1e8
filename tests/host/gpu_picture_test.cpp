// The window's pictures drawn by OpenGL (Mesa's software rasterizer in an X server of the test's
// own), read back, against the processor's picture of the same frame in every scale: within 2
// levels a channel at every pixel, the bars black. Without a GL context the tests fail.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/window/gpu_look.h"
#include "host/window_module/sdl_window.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "platform/runtime.h"
#include "show/show.h"
#include "tests/support/x_server.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using host::IndexedPicture;
using host::Scale;
using host::Size;

// The pictures of a show at noon at chosen screen writes, and the text screen at its end.
class PictureTaker final : public machine::FrontEnd {
 public:
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    ++writes_;
    if (wanted.contains(writes_)) taken[writes_] = host::TakePicture(vga, false);
  }
  void ProgramEnded(const machine::Vga& vga, machine::Tick, int) override {
    end = host::TakePicture(vga, true);
    endWithoutCursor = host::TakePicture(vga, false);
  }

  const std::map<int, const char*> wanted = {{1753, "stream"}, {4109, "morph"}, {4211, "flash"}};
  std::map<int, IndexedPicture> taken;
  IndexedPicture end, endWithoutCursor;

 private:
  int writes_ = 0;
};

struct Frame {
  std::string name;
  IndexedPicture picture;
};

// The four frames, then the text screen with its cursor off.
const std::vector<Frame>& Frames() {
  static const std::vector<Frame> frames = [] {
    PictureTaker taker;
    machine::Settings settings;
    settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
    ResetShowState();
    machine::Machine pc(settings, {&taker});
    pc.Run(ProgramEntry);
    std::vector<Frame> all;
    for (const auto& [write, name] : taker.wanted) all.push_back(Frame{name, taker.taken.at(write)});
    all.push_back(Frame{"text screen", taker.end});
    all.push_back(Frame{"text screen, the cursor off", taker.endWithoutCursor});
    return all;
  }();
  return frames;
}

struct Difference {
  int pixels = 0;   // beyond the bound
  int largest = 0;  // levels, in any channel
  std::string where;
};

// The drawable against the processor's picture at its place, black around it.
Difference Compare(const std::vector<uint32_t>& drawn, Size drawable, const IndexedPicture& picture, Scale scale) {
  const host::Rect place = host::FitPicture(drawable, Size{picture.width, picture.height}, host::PixelAspect::Monitor);
  const host::RgbPicture expected = host::DrawRgbPicture(picture, scale, Size{place.width, place.height});
  Difference difference;
  std::ostringstream where;
  for (int y = 0; y < drawable.height; ++y) {
    for (int x = 0; x < drawable.width; ++x) {
      const uint32_t word = drawn[static_cast<std::size_t>(y * drawable.width + x)];
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      host::Rgb want{0, 0, 0};
      if (inside) {
        want = expected.pixels[static_cast<std::size_t>((y - place.y) * place.width + (x - place.x))];
      }
      const int red = static_cast<int>(word >> 16 & 0xFF), green = static_cast<int>(word >> 8 & 0xFF),
                blue = static_cast<int>(word & 0xFF);
      const int off = std::max({std::abs(red - want.red), std::abs(green - want.green), std::abs(blue - want.blue)});
      difference.largest = std::max(difference.largest, off);
      if (off > 2 && difference.pixels++ < 4) {
        where << "(" << x << ", " << y << ") " << red << " " << green << " " << blue << " for " << int{want.red} << " "
              << int{want.green} << " " << int{want.blue} << "; ";
      }
    }
  }
  difference.where = where.str();
  return difference;
}

class GpuPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string whyNot;
    server = xserver::XServer::Start(2048, 1280, whyNot).release();
    if (server == nullptr) {
      serverFailure = new std::string(whyNot);
      return;
    }
    ::setenv("DISPLAY", server->Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::unsetenv("SDL_RENDER_DRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // Mesa's llvmpipe, whatever the machine has
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // The window drawing with OpenGL, or a failure saying why not.
  ::testing::AssertionResult Open() {
    if (server == nullptr) return ::testing::AssertionFailure() << "no X server: " << *serverFailure;
    const IntroWindowSettings settings{INTRO_WINDOW_ASPECT_MONITOR, 0u, -1, nullptr, nullptr, 0, 0,
                                       INTRO_WINDOW_RENDERER_GPU};
    try {
      window = std::make_unique<host::window_module::SdlWindow>(settings);
    } catch (const std::exception& error) {
      return ::testing::AssertionFailure() << "no GL context: " << error.what();
    }
    if (window->State().gpu == 0) return ::testing::AssertionFailure() << "the window does not draw with OpenGL";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult Resize(Size size) {
    SDL_SetWindowSize(window->NativeWindow(), size.width, size.height);
    for (int tries = 0; tries < 200; ++tries) {
      SDL_PumpEvents();
      const IntroWindowState state = window->State();
      if (state.drawableWidth == size.width && state.drawableHeight == size.height) return ::testing::AssertionSuccess();
      SDL_Delay(5);
    }
    return ::testing::AssertionFailure() << "the window did not become " << size.width << " x " << size.height;
  }

  std::vector<uint32_t> DrawAndReadBack(const IndexedPicture& picture, Scale scale, Size drawable) {
    const host::Rect place = host::FitPicture(drawable, Size{picture.width, picture.height}, host::PixelAspect::Monitor);
    std::vector<uint8_t> palette;
    for (const host::Rgb& colour : picture.palette) palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
    const IntroWindowIndexedPicture indexed{picture.indices.data(), picture.width, picture.height, palette.data(),
                                            &look.For(scale, picture, Size{place.width, place.height}),
                                            nullptr, 0, 0, 0, 0, 1};
    window->ShowIndexed(indexed);
    std::vector<uint32_t> words(static_cast<std::size_t>(drawable.width) * static_cast<std::size_t>(drawable.height));
    window->ReadBack(words);
    return words;
  }

#if defined(__SANITIZE_ADDRESS__)
  // Mesa keeps allocations it can no longer name; the window's own code is leak-checked elsewhere.
  __lsan::ScopedDisabler mesaAllocations;
#endif
  static xserver::XServer* server;
  static std::string* serverFailure;
  std::unique_ptr<host::window_module::SdlWindow> window;
  host::GpuLook look;
};

xserver::XServer* GpuPicture::server = nullptr;
std::string* GpuPicture::serverFailure = nullptr;

// A whole multiple of the graphics (5 × 6), just above it, and 16:9 with bars beside the picture.
constexpr Size drawables[] = {{1600, 1200}, {1601, 1201}, {1920, 1080}};

TEST_F(GpuPicture, TheFramesTheShowDrewAreTheProcessorsPictureInEveryScaleAtEverySize) {
  ASSERT_TRUE(Open());
  const std::vector<Frame>& frames = Frames();
  ASSERT_EQ(frames.size(), 5u);
  for (const Size drawable : drawables) {
    ASSERT_TRUE(Resize(drawable));
    for (const Scale scale : {Scale::nearest, Scale::sharp, Scale::crt}) {
      for (const Frame& frame : std::span(frames).first(4)) {
        const Difference difference = Compare(DrawAndReadBack(frame.picture, scale, drawable), drawable, frame.picture, scale);
        EXPECT_EQ(difference.pixels, 0) << frame.name << " in " << host::ScaleName(scale) << " at " << drawable.width
                                        << " x " << drawable.height << ": " << difference.where << "largest "
                                        << difference.largest;
      }
    }
  }
}

TEST_F(GpuPicture, TheFlashIsWhiteAndTheTextScreenHasItsCursor) {
  // The frames above are the ones meant: the flash all but white, the cursor drawn.
  const std::vector<Frame>& frames = Frames();
  ASSERT_EQ(frames.size(), 5u);
  const IndexedPicture& flash = frames[2].picture;
  const auto white = std::count_if(flash.indices.begin(), flash.indices.end(), [&](uint8_t index) {
    const host::Rgb colour = flash.palette[index];
    return colour.red > 240 && colour.green > 240 && colour.blue > 240;
  });
  EXPECT_GT(white, static_cast<std::ptrdiff_t>(flash.indices.size() * 9 / 10));
  EXPECT_EQ(frames[3].picture.width, host::textWidth);
  EXPECT_NE(frames[3].picture, frames[4].picture);
}

// The bytes of pixels handed to GL for each picture in turn: a picture's indices (the text
// screen's as cells of two colours) and the palette, then only what changed.
TEST_F(GpuPicture, EachPictureHandsOverOnlyWhatChanged) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Resize(Size{1280, 960}));
  const std::vector<Frame>& frames = Frames();
  struct Step {
    const char* what;
    const IndexedPicture& picture;
    uint64_t most;
    bool exactly;  // the most is what must be handed
  };
  const Step steps[] = {
      {"a graphics frame: its indices and the DAC", frames[0].picture, 64'000 + 768, true},
      {"the same again: nothing", frames[0].picture, 0, true},
      {"the text screen: 2,000 cells' colours and bits, its palette", frames[3].picture, 4'000 + 32'000 + 768, false},
      {"the cursor off: a row of cells' colours, two rows of their bits", frames[4].picture, 160 + 160, false},
      {"the flash: its indices and the DAC", frames[2].picture, 64'000 + 768, true},
  };
  for (const Step& step : steps) {
    const uint64_t before = window->State().bytes_handed;
    const Difference difference = Compare(DrawAndReadBack(step.picture, Scale::sharp, Size{1280, 960}), Size{1280, 960},
                                          step.picture, Scale::sharp);
    EXPECT_EQ(difference.pixels, 0) << step.what << ": " << difference.where;
    const uint64_t handed = window->State().bytes_handed - before;
    EXPECT_LE(handed, step.most) << step.what;
    if (step.exactly) {
      EXPECT_EQ(handed, step.most) << step.what;
    }
  }
  EXPECT_LE(window->State().largest_handed, 70'000u);
}

}  // namespace
