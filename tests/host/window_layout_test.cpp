// Where the picture goes in the window: letterbox and pillarbox, and the window's first size.
#include <gtest/gtest.h>

#include <ostream>

#include "host/window_module/window_layout.h"

namespace host {
// Checks the window's layout arithmetic by tables of exact integer results: FitPicture places a
// picture in an output, DisplayShape gives the proportions to keep, and DefaultWindowSize picks a
// first size for a desktop. Each row runs as a test of its own. The PrintTo overloads stand in the
// namespaces of their types, where GoogleTest finds them by argument-dependent lookup and prints
// readable sizes when a row fails.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.width << " x " << rect.height << " at (" << rect.x << ", " << rect.y << ')';
}
void PrintTo(const Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }
}  // namespace host

namespace {

using host::PixelAspect;
using host::Rect;
using host::Size;

// Both are 8:5 in pixels, so either gives the same rectangle in the same output, whichever aspect
// is chosen.
constexpr Size graphics{320, 200}, text{640, 400};

struct FitCase {
  Size output;
  Size picture;
  PixelAspect aspect;
  Rect expected;
};

void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.picture.width << " x " << c.picture.height << (c.aspect == PixelAspect::Monitor ? " at 4:3" : " square")
       << " in " << c.output.width << " x " << c.output.height;
}

class FitPictureTable : public ::testing::TestWithParam<FitCase> {};

// The tighter side sets the scale and the rest is halved. For 1920 x 1080 at 4:3, 1080 rows allow
// 1440 columns, leaving 480, so x is 240. For 1280 x 1024 with square pixels, 1280 columns allow
// 800 rows, leaving 224, so y is 112.
TEST_P(FitPictureTable, PlacesTheLargestRectangleOfTheShapeCentred) {
  const FitCase& c = GetParam();
  EXPECT_EQ(host::FitPicture(c.output, c.picture, c.aspect), c.expected);
}

// The rows cover both kinds of bars, rounding and empty outputs. An odd remainder puts the smaller
// half first: 643 - 640 leaves 3, so x is 1. If either side of the output is zero, the whole
// rectangle is zero, not just that side.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, FitPictureTable,
    ::testing::Values(
        // 4:3: the same screen for the graphics and the text picture.
        FitCase{{960, 720}, graphics, PixelAspect::Monitor, {0, 0, 960, 720}},
        FitCase{{960, 720}, text, PixelAspect::Monitor, {0, 0, 960, 720}},
        FitCase{{1600, 1200}, graphics, PixelAspect::Monitor, {0, 0, 1600, 1200}},
        FitCase{{1920, 1080}, graphics, PixelAspect::Monitor, {240, 0, 1440, 1080}},  // bars left and right
        FitCase{{1280, 720}, text, PixelAspect::Monitor, {160, 0, 960, 720}},
        FitCase{{1000, 1000}, graphics, PixelAspect::Monitor, {0, 125, 1000, 750}},  // bars above and below
        FitCase{{1001, 600}, graphics, PixelAspect::Monitor, {100, 0, 800, 600}},    // odd margin: 100 and 101
        FitCase{{321, 241}, graphics, PixelAspect::Monitor, {0, 0, 321, 241}},       // 240.75 rows round up
        FitCase{{643, 480}, graphics, PixelAspect::Monitor, {1, 0, 640, 480}},
        FitCase{{1, 1}, graphics, PixelAspect::Monitor, {0, 0, 1, 1}},
        FitCase{{0, 0}, graphics, PixelAspect::Monitor, {0, 0, 0, 0}},  // minimised
        FitCase{{800, 0}, graphics, PixelAspect::Monitor, {0, 0, 0, 0}},
        // Square pixels: the picture's own 8:5.
        FitCase{{1280, 800}, graphics, PixelAspect::Square, {0, 0, 1280, 800}},
        FitCase{{1280, 1024}, graphics, PixelAspect::Square, {0, 112, 1280, 800}},
        FitCase{{1920, 1080}, text, PixelAspect::Square, {96, 0, 1728, 1080}},
        FitCase{{960, 720}, graphics, PixelAspect::Square, {0, 60, 960, 600}}));

TEST(DisplayShape, MonitorIsFourByThreeForEitherPictureAndSquareKeepsThePicturesOwn) {
  EXPECT_EQ(host::DisplayShape(graphics, PixelAspect::Monitor), (Size{4, 3}));
  EXPECT_EQ(host::DisplayShape(text, PixelAspect::Monitor), (Size{4, 3}));
  // The shape is a ratio but is not reduced: square pixels give back 320 x 200 itself, not 8 x 5.
  EXPECT_EQ(host::DisplayShape(graphics, PixelAspect::Square), graphics);
}

struct DefaultSizeCase {
  Size usableDesktop;
  PixelAspect aspect;
  Size expected;
};

void PrintTo(const DefaultSizeCase& c, std::ostream* out) {
  *out << c.usableDesktop.width << " x " << c.usableDesktop.height
       << (c.aspect == PixelAspect::Monitor ? " at 4:3" : " square");
}

class DefaultWindowSizeTable : public ::testing::TestWithParam<DefaultSizeCase> {};

// The unit is 320 x 240 at 4:3 and 320 x 200 with square pixels. A 1920 x 1080 desktop leaves 1728
// x 972, room for 5 units across and 4 down at 4:3, so the smaller factor gives 1280 x 960.
TEST_P(DefaultWindowSizeTable, IsTheLargestWholeMultipleThatFitsNineTenthsOfTheDesktop) {
  const DefaultSizeCase& c = GetParam();
  EXPECT_EQ(host::DefaultWindowSize(c.usableDesktop, c.aspect), c.expected);
}

// The 1040-row desktop shows how sharp the step is: 936 rows hold only 3 units of 240, where 972
// hold 4. A factor of 0 is raised to 1, so a tiny or unknown desktop still gets a window, even one
// larger than itself.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DefaultWindowSizeTable,
    ::testing::Values(DefaultSizeCase{{1280, 1024}, PixelAspect::Monitor, {960, 720}},
                      DefaultSizeCase{{1920, 1080}, PixelAspect::Monitor, {1280, 960}},  // 972 rows of room
                      DefaultSizeCase{{1920, 1040}, PixelAspect::Monitor, {960, 720}},   // a panel takes 40
                      DefaultSizeCase{{2560, 1440}, PixelAspect::Monitor, {1600, 1200}},
                      DefaultSizeCase{{3840, 2160}, PixelAspect::Monitor, {2560, 1920}},
                      DefaultSizeCase{{1024, 768}, PixelAspect::Monitor, {640, 480}},
                      DefaultSizeCase{{640, 480}, PixelAspect::Monitor, {320, 240}},
                      DefaultSizeCase{{300, 200}, PixelAspect::Monitor, {320, 240}},  // never below one
                      DefaultSizeCase{{0, 0}, PixelAspect::Monitor, {320, 240}},      // the desktop unknown
                      DefaultSizeCase{{1280, 1024}, PixelAspect::Square, {960, 600}},
                      DefaultSizeCase{{1920, 1080}, PixelAspect::Square, {1280, 800}}));

}  // namespace
