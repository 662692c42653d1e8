// The built program in a real sixel terminal (xterm as a VT340 with 256 colour registers, in an
// X server of the test's own): the tunnel in pixels during the show, the credit line as text after.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "show/show.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int columns = 80, rows = 30;

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3; }
};

std::optional<RgbImage> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) return std::nullopt;
  return out;
}

// The frames the program has written so far, in order (the capture names them by number).
std::vector<fs::path> Frames(const fs::path& directory) {
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".png") frames.push_back(entry.path());
  }
  std::sort(frames.begin(), frames.end());
  return frames;
}

bool Lit(const uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] > 24; }
bool Near(const uint8_t* a, const uint8_t* b) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(a[c] - b[c]) > 6) return false;
  }
  return true;
}

// How well the screen at (left, top) shows `frame` at width × height, nearest-sampled: the share
// of the frame's lit pixels that the screen shows in their colour, and of the screen's lit pixels
// that the frame has there.
struct Match {
  double ofFrame = 0, ofScreen = 0;
  int litInFrame = 0;
};
Match Compare(const xserver::Screenshot& screen, int left, int top, const RgbImage& frame, int width, int height) {
  int litFrame = 0, litScreen = 0, frameShown = 0, screenExplained = 0;
  for (int y = 0; y < height; ++y) {
    const int sy = (2 * y + 1) * frame.height / (2 * height);
    for (int x = 0; x < width; ++x) {
      const int sx = (2 * x + 1) * frame.width / (2 * width);
      const uint8_t* want = frame.At(sx, sy);
      const uint8_t* got = screen.rgb.data() + (static_cast<std::ptrdiff_t>(top + y) * screen.width + left + x) * 3;
      const bool same = Near(want, got);
      if (Lit(want)) ++litFrame, frameShown += same;
      if (Lit(got)) ++litScreen, screenExplained += same;
    }
  }
  return Match{litFrame ? double(frameShown) / litFrame : 0, litScreen ? double(screenExplained) / litScreen : 0, litFrame};
}

class SixelTerminal : public testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/xterm", X_OK) != 0) GTEST_SKIP() << "xterm is not installed (tools/setup installs it)";
    std::string whyNot;
    server = xserver::XServer::Start(800, 600, whyNot);
    if (!server) GTEST_SKIP() << "no X server for this test: " << whyNot;
    ::setenv("DISPLAY", server->Display().c_str(), 1);
  }
  std::unique_ptr<xserver::XServer> server;
};

TEST_F(SixelTerminal, ShowsTheTunnelInPixelsThenTheCreditLineAsText) {
  const scratch::TemporaryDirectory frames;
  const fs::path done = frames.Path() / "done";
  // 400 frames a second: the stream lasts 10 s; the terminal chooses sixel by itself.
  const std::string command = child::ShellQuoted(INTRO_BINARY) + " --terminal --speed 400 --time 12:00:00.00 --frames " +
                              child::ShellQuoted(frames.Path().string()) + " 2>/dev/null; touch " +
                              child::ShellQuoted(done.string()) + "; exec sleep 600";
  child::OnTerminal xterm("/usr/bin/xterm", {"-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-geometry",
                                             std::to_string(columns) + "x" + std::to_string(rows), "-b", "0", "-bw", "0", "+sb",
                                             "-title", "sixel-test", "-e", "sh", "-c", command});
  // At its size: a cell of at least 4 × 8 pixels (xterm maps its window before it is sized).
  const auto window = xserver::WaitForWindow(server->Display(), "sixel-test", 30s, 4 * columns, 8 * rows);
  ASSERT_TRUE(window) << "no xterm window appeared";
  const int cellWidth = window->width / columns, cellHeight = window->height / rows;
  // The picture's place as the program works it out from the pixel size: the 4:3 rectangle in
  // the rows above the last, its corner on a cell.
  const int usableHeight = (rows - 1) * cellHeight;
  int width = window->width, height = (width * 3 + 2) / 4;
  if (height > usableHeight) height = usableHeight, width = (height * 4 + 1) / 3;
  const int left = window->x + ((window->width - width) / 2) / cellWidth * cellWidth;
  const int top = window->y + ((usableHeight - height) / 2) / cellHeight * cellHeight;

  // Well into the stream: 1,200 frames (3 s), when the tunnel has filled.
  ASSERT_TRUE(harness::WaitUntil([&] { return Frames(frames.Path()).size() >= 1200; }, 60s)) << "the show did not start";
  Match best;
  for (int attempt = 0; attempt < 5 && best.ofFrame < 0.95; ++attempt) {
    const auto screen = xserver::CaptureScreen(server->Display());
    ASSERT_TRUE(screen) << "import could not take the X screen";
    const std::vector<fs::path> written = Frames(frames.Path());
    // The frame up at the screenshot is one of the latest: the terminal draws behind, by up to a
    // second's frames under load.
    for (std::size_t back = 1; back <= std::min<std::size_t>(400, written.size()) && best.ofFrame < 0.95; ++back) {
      const auto frame = ReadPng(written[written.size() - back]);
      ASSERT_TRUE(frame);
      const Match match = Compare(*screen, left, top, *frame, width, height);
      if (match.ofFrame + match.ofScreen > best.ofFrame + best.ofScreen) best = match;
    }
  }
  EXPECT_GE(best.litInFrame, 1000) << "the frame should be the tunnel, many lit points";
  EXPECT_GE(best.ofFrame, 0.95) << "the screen does not show the frame's points";
  EXPECT_GE(best.ofScreen, 0.95) << "the screen shows points the frame does not have";

  ASSERT_TRUE(harness::WaitUntil([&] { return fs::exists(done); }, 120s)) << "the show did not end";
  // Text now: xterm's own background everywhere but the credit line's letters in the first row
  // and the cursor below it.
  std::optional<xserver::Screenshot> screen;
  std::string mismatch;
  auto lettersMatch = [&] {
    screen = xserver::CaptureScreen(server->Display());
    if (!screen) return false;
    const uint8_t* background = screen->rgb.data() + (static_cast<std::ptrdiff_t>(window->y + window->height - 1) * screen->width + window->x + window->width - 1) * 3;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        bool inked = false;
        for (int y = 0; y < cellHeight && !inked; ++y) {
          for (int x = 0; x < cellWidth && !inked; ++x) {
            const uint8_t* pixel = screen->rgb.data() + (static_cast<std::ptrdiff_t>(window->y + row * cellHeight + y) * screen->width +
                                                            window->x + column * cellWidth + x) * 3;
            inked = !Near(pixel, background);
          }
        }
        const bool letter = row == 0 && column < static_cast<int>(creditLine.size()) && creditLine[static_cast<std::size_t>(column)] != ' ';
        const bool cursor = row == 1 && column == 0;
        if (inked != letter && !cursor) {
          mismatch = "row " + std::to_string(row) + " column " + std::to_string(column) + (inked ? " has ink" : " has none");
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_TRUE(harness::WaitUntil(lettersMatch)) << "the screen is not the credit line alone: " << mismatch;

}

}  // namespace
