// The projection, the depth shade and the drawing pass of the morph frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/frame.h"
#include "points/point_set.h"
#include "points/projection.h"
#include "tests/support/recording_platform.h"

namespace {

struct Projection {
  int16_t x, y, z;
  uint16_t sx, sy;
  bool visible;
};

TEST(ProjectPoint, DividesInSixteenBitsAndClipsUnsigned) {
  const Projection cases[] = {
      // The centre, at every depth: in front, in the eye plane (d = 0), behind the eye (d < 0).
      {0, 0, 0, 160, 100, true},
      {0, 0, -256, 160, 100, true},
      {0, 0, -300, 160, 100, true},
      {0, 0, 32767, 160, 100, true},  // d wraps to −32,513
      // d = 0 takes no division: x × 256 + 160.
      {1, 0, -256, 416, 100, false},
      {0, -1, -256, 160, 65380, false},
      // Truncation toward zero: ±256 / 257 is 0.
      {1, 0, 1, 160, 100, true},
      {-1, 0, 1, 160, 100, true},
      {-1, 0, 0, 159, 100, true},
      {1, 0, 0, 161, 100, true},
      {0, -1, 1, 160, 100, true},
      // Row 0 and column 0 are on the screen; column 320 and row 200 are not.
      {-100, -100, 0, 60, 0, true},
      {100, 0, 0, 260, 100, true},
      {-5, 0, -248, 0, 100, true},       // −1,280 / 8 = −160
      {28, 0, -211, 319, 100, true},     // 7,168 / 45 = 159.3
      {5, 0, -248, 320, 100, false},     // 1,280 / 8 = 160
      {-17, 0, -229, 65535, 100, false}, // −4,352 / 27 = −161.2: column −1
      {0, 7, -238, 160, 199, true},      // 1,792 / 18 = 99.6
      {0, 25, -192, 160, 200, false},    // 6,400 / 64 = 100
      // A negative row reads as a large unsigned one.
      {0, -1, -254, 160, 65508, false},  // −256 / 2 = −128: row −28
      {0, 1, -254, 160, 228, false},
      {0, 1, -253, 160, 185, true},
      // Behind the eye the picture is mirrored through the centre.
      {10, 20, -512, 150, 80, true},
      {1, 0, -257, 65440, 100, false},   // 256 / −1: column −96
      // Only the low byte of x enters: 200 × 256 = 51,200 reads as −14,336.
      {200, 0, 0, 104, 100, true},
      {256, 0, 0, 160, 100, true},
  };
  for (const Projection& c : cases) {
    const ScreenPosition p = ProjectPoint(c.x, c.y, c.z);
    EXPECT_EQ(p.sx, c.sx) << "(" << c.x << ", " << c.y << ", " << c.z << ")";
    EXPECT_EQ(p.sy, c.sy) << "(" << c.x << ", " << c.y << ", " << c.z << ")";
    EXPECT_EQ(p.visible, c.visible) << "(" << c.x << ", " << c.y << ", " << c.z << ")";
  }
}

TEST(DepthColour, RisesTowardTheViewerAndWrapsEvery512Units) {
  const struct {
    int16_t z;
    uint8_t colour;
  } cases[] = {
      {112, 255},   {111, 0},     {110, 0},     {99, 6},      {98, 6},      {0, 55},
      {-1, 56},     {-2, 56},     {-100, 105},  {-200, 155},  {-255, 183},  {-256, 183},
      {-399, 255},  {-400, 255},  {-401, 0},    {-402, 0},    {-403, 1},    {-912, 255},
      {-913, 0},    {32767, 56},  {-32768, 55},  // z + 400 wraps in 16 bits
  };
  for (const auto& c : cases) EXPECT_EQ(DepthColour(c.z), c.colour) << "z = " << c.z;
}

class DrawingPass : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    AcquireFrame();
    // Every point off the screen (row 228) unless a test puts it elsewhere.
    for (uint16_t i = 0; i <= lastPoint; ++i) Place(i, 0, 1, -254);
  }

  static void Place(uint16_t i, int16_t x, int16_t y, int16_t z) {
    shownPoints.X[i] = x;
    shownPoints.Y[i] = y;
    shownPoints.Z[i] = z;
  }

  static uint8_t Pixel(uint16_t x, uint16_t y) { return frame[y * screenWidth + x]; }

  static std::size_t LitPixels() {
    return frameImageSize - static_cast<std::size_t>(std::count(frame, frame + frameImageSize, 0));
  }
};

TEST_F(DrawingPass, ThePointDrawnLaterWinsASharedPixel) {
  Place(3, 0, 0, 0);     // colour 55
  Place(7, 0, 0, -100);  // colour 105, nearer
  DrawShownPoints();
  EXPECT_EQ(Pixel(160, 100), 105);

  std::memset(frame, 0, frameImageSize);
  Place(3, 0, 0, -100);
  Place(7, 0, 0, 0);  // farther, but drawn later
  DrawShownPoints();
  EXPECT_EQ(Pixel(160, 100), 55);
  EXPECT_EQ(LitPixels(), 1u);
}

TEST_F(DrawingPass, PlotsTheVisiblePointsInTheShadeOfTheirOwnDepth) {
  Place(0, -100, -100, 0);  // (60, 0)
  Place(500, 0, 0, -400);   // the centre, colour 255 (its depth one nearer would be black)
  Place(1000, 28, 0, -211);  // (319, 100)
  Place(999, 5, 0, -248);    // column 320: clipped
  const PointSet before = shownPoints;
  DrawShownPoints();
  EXPECT_EQ(Pixel(60, 0), 55);
  EXPECT_EQ(Pixel(160, 100), 255);
  EXPECT_EQ(Pixel(319, 100), 161);
  EXPECT_EQ(LitPixels(), 3u);
  EXPECT_EQ(std::memcmp(&before, &shownPoints, sizeof before), 0) << "the pass moved a point";
}

}  // namespace
