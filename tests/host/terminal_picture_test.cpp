// The picture in a terminal: the 4:3 fit, the reduction that keeps single points, the 256 colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/terminal/half_block_canvas.h"
#include "host/terminal/terminal_colours.h"

namespace {

using host::Rgb;
using host::terminal::CellShape;
using host::terminal::FitPicture;
using host::terminal::PictureFit;

// One terminal size and the rectangle expected for it. A cell is one canvas pixel wide and two
// high, so 80 × 25 cells make an 80 × 50 canvas.
struct FitCase {
  int columns, rows;
  CellShape cell;
  int left, top, width, height;  // on the canvas of half-cell pixels
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, IsTheLargestCentred4By3Rectangle) {
  const FitCase& c = GetParam();
  const PictureFit fit = FitPicture(c.columns, c.rows, c.cell);
  EXPECT_EQ(fit.left, c.left);
  EXPECT_EQ(fit.top, c.top);
  EXPECT_EQ(fit.width, c.width);
  EXPECT_EQ(fit.height, c.height);
}

// At 80 × 25 the height of 50 asks for a width of 50 × 4 / 3 = 66.7, so 67, and half of the 13
// columns left over puts 6 on the left. At 80 × 60 the full height of 120 would need 160 columns,
// so the width gives 80 × 60 with (120 − 60) / 2 = 30 above. Under square cells a canvas pixel is
// twice as wide as high, so 50 rows need only 33 columns.
INSTANTIATE_TEST_SUITE_P(TerminalSizes, Fit,
                         testing::Values(FitCase{80, 25, {}, 6, 0, 67, 50},     // height decides
                                         FitCase{200, 60, {}, 20, 0, 160, 120},
                                         FitCase{80, 60, {}, 0, 30, 80, 60},    // width decides
                                         FitCase{320, 100, {}, 26, 0, 267, 200},
                                         FitCase{400, 150, {}, 0, 0, 400, 300},  // larger than the picture
                                         FitCase{80, 25, {1, 1}, 23, 0, 33, 50},  // square cells
                                         FitCase{80, 25, {8, 16}, 6, 0, 67, 50},
                                         FitCase{1, 1, {}, 0, 0, 1, 1}));

// A plain TEST may share the name Fit: the parameterised cases register as TerminalSizes/Fit, so
// the two fixture classes don't clash. Only the area is fixed here, not which side is 0.
TEST(Fit, OfAnEmptyTerminalIsEmpty) {
  const PictureFit fit = FitPicture(0, 25);
  EXPECT_EQ(fit.width * fit.height, 0);
}

// Mode 13h's 320 × 200 indices, all 0, under a palette of black but for the entries a test sets.
struct Picture {
  // The parentheses make this a count and a value; braces would read both numbers as elements.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<std::size_t>(host::graphicsWidth * host::graphicsHeight), 0);
  host::RgbPalette palette{};
  host::IndexedPicture Indexed() const { return {host::graphicsWidth, host::graphicsHeight, pixels, palette}; }
};

struct Point {
  int x, y;
};

class SinglePoint : public testing::TestWithParam<std::pair<int, int>> {};

// The dimmest colour the show draws: a particle born far away, grey level 1 of 63.
constexpr Rgb dimmest{host::sixBitToEightBit[1], host::sixBitToEightBit[1], host::sixBitToEightBit[1]};

TEST_P(SinglePoint, StaysVisibleWhereverItIs) {
  const auto [columns, rows] = GetParam();
  const PictureFit fit = FitPicture(columns, rows);
  // Judged by the picture, not the canvas, and equality counts: 320 × 100 cells give 267 × 200,
  // still a reduction. Of the sizes below only 400 × 150 is not one.
  const bool reduced = fit.width <= host::graphicsWidth && fit.height <= host::graphicsHeight;
  for (const Point point : {Point{0, 0}, Point{319, 0}, Point{0, 199}, Point{319, 199}, Point{160, 100}, Point{123, 77}}) {
    SCOPED_TRACE(testing::Message() << "point (" << point.x << ", " << point.y << ")");
    Picture picture;
    picture.palette[1] = dimmest;
    picture.pixels[static_cast<std::size_t>(point.y * host::graphicsWidth + point.x)] = 1;
    std::vector<Rgb> canvas;
    host::terminal::DrawOnCanvas(picture.Indexed(), fit, canvas);
    // An ASSERT, as the loops below index the canvas by these dimensions and would read past a
    // shorter one.
    ASSERT_EQ(canvas.size(), static_cast<std::size_t>(fit.CanvasWidth() * fit.CanvasHeight()));

    int lit = 0;
    for (int y = 0; y < fit.CanvasHeight(); ++y) {
      for (int x = 0; x < fit.CanvasWidth(); ++x) {
        if (canvas[static_cast<std::size_t>(y * fit.CanvasWidth() + x)] == Rgb{0, 0, 0}) continue;
        ++lit;
        EXPECT_EQ(canvas[static_cast<std::size_t>(y * fit.CanvasWidth() + x)], dimmest);
        EXPECT_TRUE(x >= fit.left && x < fit.left + fit.width && y >= fit.top && y < fit.top + fit.height)
            << "lit outside the picture at (" << x << ", " << y << ")";
        // Where the point is, to within a canvas pixel.
        EXPECT_NEAR(x - fit.left, point.x * fit.width / 320.0, 1.0);
        EXPECT_NEAR(y - fit.top, point.y * fit.height / 200.0, 1.0);
      }
    }
    // In a reduction the point must light one canvas pixel: none would lose it, two would make it
    // grow. Enlarged to 400 × 300, 320 columns spread over 400, so a source pixel may cover more
    // than one.
    if (reduced) {
      EXPECT_EQ(lit, 1);
    } else {
      EXPECT_GE(lit, 1);
    }
    // Surviving the reduction is not enough: the point would still vanish if its colour became the
    // same terminal entry as the black around it.
    EXPECT_NE(host::terminal::NearestXterm256(dimmest), host::terminal::NearestXterm256(Rgb{0, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalSizes, SinglePoint,
                         testing::Values(std::pair{80, 25}, std::pair{200, 60}, std::pair{80, 60}, std::pair{40, 12},
                                         std::pair{10, 3}, std::pair{1, 1}, std::pair{320, 100},
                                         std::pair{400, 150}));

TEST(Reduction, ShowsTheBrightestPixelOfABlockNotTheAverage) {
  Picture picture;
  picture.palette[7] = Rgb{40, 40, 40};
  picture.palette[2] = Rgb{255, 255, 255};  // a lower index, so the index is no stand-in for brightness
  std::fill(picture.pixels.begin(), picture.pixels.end(), 7);
  picture.pixels[static_cast<std::size_t>(57 * host::graphicsWidth + 201)] = 2;
  const PictureFit fit = FitPicture(80, 25);
  std::vector<Rgb> canvas;
  host::terminal::DrawOnCanvas(picture.Indexed(), fit, canvas);
  const int white = static_cast<int>(std::count(canvas.begin(), canvas.end(), Rgb{255, 255, 255}));
  const int grey = static_cast<int>(std::count(canvas.begin(), canvas.end(), Rgb{40, 40, 40}));
  // The picture is 67 × 50 = 3,350 pixels, so 1 white and 3,349 grey. Averaging would blend the
  // white pixel into its block and leave no pure white; taking the highest index would keep the 7
  // and lose it too.
  EXPECT_EQ(white, 1);
  EXPECT_EQ(grey, fit.width * fit.height - 1);
}

struct QuantisationCase {
  Rgb colour;
  int index;
};

class Quantisation : public testing::TestWithParam<QuantisationCase> {};

TEST_P(Quantisation, PicksTheNearestCubeOrGreyEntry) {
  EXPECT_EQ(host::terminal::NearestXterm256(GetParam().colour), GetParam().index);
}

// Cube entries are 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215 and 255; greys are 232 +
// i at level 8 + 10i. So 128 is i = 12, entry 244, and {200, 100, 50} goes to {215, 95, 95}, 16 +
// 144 + 6 + 1 = 167, as 50 is nearer 95 than 0.
INSTANTIATE_TEST_SUITE_P(Colours, Quantisation,
                         testing::Values(QuantisationCase{{0, 0, 0}, 16}, QuantisationCase{{255, 255, 255}, 231},
                                         QuantisationCase{{128, 128, 128}, 244},
                                         QuantisationCase{{238, 238, 238}, 255},
                                         QuantisationCase{{100, 100, 100}, 241}, QuantisationCase{{255, 0, 0}, 196},
                                         QuantisationCase{{95, 135, 175}, 67}, QuantisationCase{{200, 100, 50}, 167},
                                         // Nearer black than any grey, yet lit: the darkest grey.
                                         QuantisationCase{{4, 4, 4}, 232}, QuantisationCase{{1, 0, 0}, 232}));

TEST(Quantisation, MapsEveryEntryToItself) {
  // Every entry from 16 on has a colour of its own, since the ramp's levels all end in 8 and no
  // cube level does, so an exact match is unique. The counter is an int because a uint8_t never
  // reaches 256.
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(host::terminal::NearestXterm256(host::terminal::Xterm256Colour(static_cast<uint8_t>(index))), index);
  }
}

TEST(Quantisation, KeepsTheGreyRampInOrderAndOnlyItsBlackBlack) {
  int previous = -1;
  for (int level = 0; level < 64; ++level) {
    const uint8_t v = host::sixBitToEightBit[static_cast<std::size_t>(level)];
    const uint8_t index = host::terminal::NearestXterm256(Rgb{v, v, v});
    const int brightness = host::terminal::Brightness(host::terminal::Xterm256Colour(index));
    // Equality is allowed: 64 levels share the 24 ramp greys and the cube's 6, so neighbours often
    // get the same entry. What must not happen is a brighter level shown darker.
    EXPECT_GE(brightness, previous) << "level " << level;
    EXPECT_EQ(index == 16, level == 0) << "level " << level;
    previous = brightness;
  }
}

// The 16 text colours, for the Linux console.
class TextColours : public testing::TestWithParam<QuantisationCase> {};

TEST_P(TextColours, PickTheNearestOfTheSixteen) {
  EXPECT_EQ(host::terminal::NearestText16(GetParam().colour), GetParam().index);
}

// The indices are in the terminal's order, with red in bit 0 and blue in bit 2, not the VGA
// attribute's: brown is 3 here and blue 4, where the VGA has 6 and 1.
INSTANTIATE_TEST_SUITE_P(Colours, TextColours,
                         testing::Values(QuantisationCase{{0, 0, 0}, 0}, QuantisationCase{{255, 255, 255}, 15},
                                         QuantisationCase{{170, 85, 0}, 3},  // the VGA's brown
                                         QuantisationCase{{0, 0, 160}, 4}, QuantisationCase{{90, 90, 90}, 8},
                                         QuantisationCase{{250, 80, 90}, 9},
                                         // Nearer black than any other, yet lit: never black.
                                         QuantisationCase{{4, 4, 4}, 8}, QuantisationCase{{1, 0, 0}, 8}));

TEST(TextColours, MapEveryOneToItselfAndEveryLitGreyAwayFromBlack) {
  for (int index = 0; index < 16; ++index) {
    EXPECT_EQ(host::terminal::NearestText16(host::terminal::Text16Colour(static_cast<uint8_t>(index))), index);
  }
  // Starts at 1, as level 0 is black itself and rightly gives 0.
  for (int level = 1; level < 64; ++level) {
    const uint8_t v = host::sixBitToEightBit[static_cast<std::size_t>(level)];
    EXPECT_NE(host::terminal::NearestText16(Rgb{v, v, v}), 0) << "level " << level;
  }
}

}  // namespace
