// The changed-cells encoder, checked against a model of the terminal it writes to.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal/cell_encoder.h"
#include "tests/support/screen_model.h"

namespace {

using host::Rgb;
using host::terminal::CellEncoder;
using host::terminal::ColourDepth;
using terminal_model::CellColours;
using terminal_model::ScreenModel;

// Random canvases are encoded into terminal bytes, fed to a model of the screen, and the model's
// cells are compared with the canvas. A cell shows two canvas pixels, one above the other, so a
// canvas has twice as many rows as the screen. Encoder and model must start at the same size and
// see the same bytes in order, because each encoding builds on what the previous one left on the
// screen. The tests check both the resulting picture and how many cells were written to reach it.
struct EncoderCase {
  int columns, rows;
  ColourDepth depth;
};

// What a cell should show: the canvas pixels, through the 256 or 16 colours where those are used.
Rgb AsShown(Rgb colour, ColourDepth depth) {
  // Direct colour must arrive unchanged. The other depths go to the nearest palette entry and back
  // to RGB, so the expected value carries the same loss as the screen.
  if (depth == ColourDepth::Direct) return colour;
  if (depth == ColourDepth::Palette16) return host::terminal::Text16Colour(host::terminal::NearestText16(colour));
  return host::terminal::Xterm256Colour(host::terminal::NearestXterm256(colour));
}

// A sparse field of points on black, like a frame of the stream, with a few of every shade.
std::vector<Rgb> PointField(int columns, int rows, std::mt19937& random, int points) {
  // One entry per half cell: 80 by 25 cells need 80 * 2 * 25 = 4000 pixels.
  std::vector<Rgb> canvas(static_cast<std::size_t>(columns * 2 * rows), Rgb{0, 0, 0});
  std::uniform_int_distribution<std::size_t> where(0, canvas.size() - 1);
  std::uniform_int_distribution<int> level(0, 255);
  for (int i = 0; i < points; ++i) {
    const auto v = static_cast<uint8_t>(level(random));
    // Every seventh point, from the first, has unequal channels, so swapped or merged channels
    // show up among the greys. Positions may repeat, so fewer pixels than points can end up lit.
    canvas[where(random)] = i % 7 == 0 ? Rgb{v, static_cast<uint8_t>(255 - v), 40} : Rgb{v, v, v};
  }
  return canvas;
}

class Encoder : public testing::TestWithParam<EncoderCase> {
 protected:
  void ExpectScreenShows(const ScreenModel& screen, const std::vector<Rgb>& canvas) {
    const auto [columns, rows, depth] = GetParam();
    // A failed assertion leaves only this helper, not the test that called it. The front element
    // is read only on failure, when the list has one.
    ASSERT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_FALSE(screen.InSynchronisedFrame());
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // The upper half comes from canvas row 2 * row, the lower from the one below. With 80
        // columns, cell row 1, column 3 takes pixels 163 and 243.
        const CellColours expected{AsShown(canvas[static_cast<std::size_t>(2 * row * columns + column)], depth),
                                   AsShown(canvas[static_cast<std::size_t>((2 * row + 1) * columns + column)], depth)};
        ASSERT_EQ(screen.Cell(row, column), expected) << "cell row " << row << ", column " << column;
      }
    }
  }
};

TEST_P(Encoder, BringsTheScreenToEachFrameInTurn) {
  const auto [columns, rows, depth] = GetParam();
  CellEncoder encoder(depth);
  // The encoder needs its size before the first frame. It is not reset again in the loop, so a
  // cell wrongly skipped in one frame can still show as an error in a later one.
  encoder.Reset(columns, rows);
  ScreenModel screen(columns, rows);
  screen.Feed("\x1b[?7l");  // the front end's screen has automatic margins off
  std::mt19937 random(8);
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // At 80 by 25 this is 401 points, or 4000 in frame 5. The added 1 keeps a point in the 1 by 1
    // case, where the division gives 0.
    const int points = frame == 5 ? columns * rows * 2 : 1 + columns * rows / 5;  // frame 5 changes nearly all
    const std::vector<Rgb> canvas = PointField(columns, rows, random, points);
    std::string bytes;
    encoder.Encode(canvas, bytes);
    screen.Feed(bytes);
    ExpectScreenShows(screen, canvas);
  }
}

TEST_P(Encoder, WritesOnlyTheCellsThatChanged) {
  const auto [columns, rows, depth] = GetParam();
  CellEncoder encoder(depth);
  encoder.Reset(columns, rows);
  ScreenModel screen(columns, rows);
  screen.Feed("\x1b[?7l");
  std::mt19937 random(3);
  std::vector<Rgb> canvas = PointField(columns, rows, random, columns * rows / 3);
  std::string bytes;
  encoder.Encode(canvas, bytes);
  screen.Feed(bytes);
  EXPECT_EQ(screen.CellsWritten(), columns * rows);  // the first frame is written whole

  bytes.clear();
  encoder.Encode(canvas, bytes);
  // An unchanged canvas must produce no bytes at all, not even an empty frame's opening and
  // closing sequences.
  EXPECT_EQ(bytes, "");

  canvas.back() = Rgb{250, 250, 250};  // the lower half of the last cell
  canvas.front() = Rgb{1, 2, 3};
  encoder.Encode(canvas, bytes);
  screen.Feed(bytes);
  // The count is cumulative: 2000 + 2 at 80 by 25. At 1 by 1 the first and last pixels are halves
  // of the same cell, so only one write is added.
  EXPECT_EQ(screen.CellsWritten(), columns * rows + (columns * rows > 1 ? 2 : 1));
  ExpectScreenShows(screen, canvas);

  encoder.Reset(columns, rows);  // the screen is no longer known: all of it again
  bytes.clear();
  encoder.Encode(canvas, bytes);
  screen.Feed(bytes);
  // After the reset the same canvas costs a full screen again: 2000 + 2 + 2000 = 4002 cells at 80
  // by 25.
  EXPECT_EQ(screen.CellsWritten(), 2 * columns * rows + (columns * rows > 1 ? 2 : 1));
  ExpectScreenShows(screen, canvas);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Encoder,
                         testing::Values(EncoderCase{80, 25, ColourDepth::Direct},
                                         EncoderCase{80, 25, ColourDepth::Palette256},
                                         EncoderCase{200, 60, ColourDepth::Direct},
                                         EncoderCase{200, 60, ColourDepth::Palette256},
                                         EncoderCase{80, 25, ColourDepth::Palette16},
                                         EncoderCase{7, 3, ColourDepth::Direct},
                                         EncoderCase{1, 1, ColourDepth::Palette256}));

}  // namespace
