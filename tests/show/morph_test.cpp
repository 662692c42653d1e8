// The collapse and cylinder morph: the steps, the 16-bit interpolation, the cylinder and the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "morph/morph.h"
#include "points/point_set.h"
#include "tables/trig_tables.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_random.h"

namespace {

// Checks the fixed-point morph that moves points between two shapes in 101 frames. The stages talk
// through global arrays: a step builder fills morphStep, then MorphFrame(k) writes livePoints plus
// step × k / 128 into shownPoints. The collapse takes its start from livePoints, while the growth
// takes its target from shownPoints, where BuildCylinder leaves it, and clears livePoints. Steps
// must therefore be built before the first frame is computed. The last test runs the whole loop
// against a fake platform and checks the order of its calls.
constexpr uint16_t probe = 777;  // the point the single-coordinate cases move
const char* const axisNames[] = {"X", "Y", "Z"};

// Lets one case run on X, Y and Z in turn; an axis other than 0 or 1 selects Z.
int16_t* Axis(PointSet& set, int axis) { return axis == 0 ? set.X : axis == 1 ? set.Y : set.Z; }

void Fill(PointSet& set, int16_t value) {
  std::fill(std::begin(set.X), std::end(set.X), value);
  std::fill(std::begin(set.Y), std::end(set.Y), value);
  std::fill(std::begin(set.Z), std::end(set.Z), value);
}

// The probe's other two axes, which must not move.
void ExpectOtherAxesZero(PointSet& set, int axis, const char* what) {
  for (int other = 0; other < 3; ++other) {
    if (other == axis) continue;
    EXPECT_EQ(Axis(set, other)[probe], 0) << what << " " << axisNames[other];
  }
}

struct SingleCoordinate {
  int16_t start;  // the live coordinate (collapse) or the cylinder target (growth)
  int16_t step;
  std::vector<std::pair<uint16_t, int16_t>> shown;  // (k, shown coordinate)
};

TEST(Collapse, MovesEachCoordinateByItsStepTimesKOver128) {
  // The steps are −1.28 × the start, rounded to nearest: 99 gives −126.72, so −127. The product is
  // then divided by 128 truncating toward zero: −127 × 100 / 128 is −99, which brings 99 to 0,
  // while 326 × 100 / 128 is 254 and leaves −255 at −1. After the wrap in the −256 case, −32,736 /
  // 128 is −255, so the point lands on −511, moving away from the origin.
  const SingleCoordinate cases[] = {
      {-100, 128, {{0, -100}, {1, -99}, {50, -50}, {100, 0}}},
      {99, -127, {{100, 0}}},
      {-255, 326, {{100, -1}}},
      {-1, 1, {{0, -1}, {1, -1}, {50, -1}, {100, -1}}},  // 100 / 128 truncates to 0
      {1, -1, {{1, 1}, {100, 1}}},
      {2, -3, {{100, 0}}},
      // step × k leaves 16 bits: 328 × 100 = 32,800 wraps to −32,736.
      {-256, 328, {{99, -3}, {100, -511}}},
      // The depth of a particle stuck at the centre through the whole stream.
      {-4008, 5130, {{0, -4008}, {1, -3968}, {6, -3768}, {7, -4239}}},
  };
  for (const SingleCoordinate& c : cases) {
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(::testing::Message() << "live " << axisNames[axis] << " " << c.start);
      Fill(livePoints, 0);
      Axis(livePoints, axis)[probe] = c.start;
      BuildCollapseSteps();
      EXPECT_EQ(Axis(morphStep, axis)[probe], c.step);
      ExpectOtherAxesZero(morphStep, axis, "step");
      for (const auto& [k, expected] : c.shown) {
        MorphFrame(k);
        EXPECT_EQ(Axis(shownPoints, axis)[probe], expected) << "k = " << k;
        ExpectOtherAxesZero(shownPoints, axis, "shown");
      }
    }
  }
}

TEST(Collapse, FrameZeroShowsTheLivePositions) {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    livePoints.X[i] = static_cast<int16_t>(i - 500);
    livePoints.Y[i] = static_cast<int16_t>(i % 200 - 100);
    livePoints.Z[i] = static_cast<int16_t>(-4008 + 4 * i);
  }
  BuildCollapseSteps();
  // A value found in none of the live coordinates, so an element that MorphFrame failed to write
  // would show up in the comparison.
  Fill(shownPoints, 1234);
  MorphFrame(0);
  EXPECT_EQ(std::memcmp(&shownPoints, &livePoints, sizeof livePoints), 0);
}

TEST(Growth, StartsFromTheOriginAndEndsAtOrJustInsideTheTarget) {
  const SingleCoordinate cases[] = {
      {40, 51, {{0, 0}, {100, 39}}},
      {-60, -77, {{0, 0}, {100, -60}}},
      {-200, -256, {{0, 0}, {100, -200}}},
      {-240, -307, {{0, 0}, {100, -239}}},
      {1, 1, {{0, 0}, {50, 0}, {100, 0}}},
  };
  for (const SingleCoordinate& c : cases) {
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(::testing::Message() << "target " << axisNames[axis] << " " << c.start);
      Fill(livePoints, 7);  // what the collapse left; the growth must start from the origin
      Fill(shownPoints, 0);
      Axis(shownPoints, axis)[probe] = c.start;
      // Has to come before any MorphFrame call: the target is read from shownPoints, which frame 0
      // overwrites with the origin. For a target of 40 the step is 51.2 rounded to 51, and 51 ×
      // 100 / 128 ends at 39.
      BuildGrowSteps();
      PointSet zero{};
      EXPECT_EQ(std::memcmp(&livePoints, &zero, sizeof zero), 0) << "livePoints not cleared";
      EXPECT_EQ(Axis(morphStep, axis)[probe], c.step);
      ExpectOtherAxesZero(morphStep, axis, "step");
      for (const auto& [k, expected] : c.shown) {
        MorphFrame(k);
        EXPECT_EQ(Axis(shownPoints, axis)[probe], expected) << "k = " << k;
      }
    }
  }
}

class Cylinder : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildDegreeTables();
    BuildTurnTables();
    scripted::ResetDraws();
  }
  // Scripts one draw per point, computed from its index, so a test can work out the radius of any
  // point. A lambda passed here must capture nothing, or it would not convert to the function
  // pointer.
  static void ScriptRadiusDraws(uint16_t (*draw)(uint16_t i)) {
    std::vector<uint16_t> draws;
    for (uint16_t i = 0; i <= lastPoint; ++i) draws.push_back(draw(i));
    scripted::ScriptDraws(draws);
  }
};

TEST_F(Cylinder, DrawsOneRadiusPerPointInPointOrderAndNothingElse) {
  // Covers 0 to 25, the full range below the bound of 26, and gives neighbouring points different
  // radii, so a draw used for the wrong point is noticed.
  const auto draw = [](uint16_t i) { return static_cast<uint16_t>(i * 7 % 26); };
  ScriptRadiusDraws(draw);
  BuildCylinder();
  EXPECT_EQ(scripted::DrawBounds(), std::vector<uint16_t>(pointCount, 26));
  // Turn index 0 lies on the +X side, 64 at the back and 192 in front: there the radius shows
  // undivided.
  for (const uint16_t turn : std::initializer_list<uint16_t>{0, 256, 512, 768}) {
    // The turn index repeats every 256 points, so these four share an angle and differ in radius:
    // point 256 draws 1,792 % 26 = 24 and lies at X = 39.
    EXPECT_EQ(shownPoints.X[turn], 15 + draw(turn)) << "point " << turn;
    EXPECT_EQ(shownPoints.Z[turn], -200) << "point " << turn;
  }
  for (const uint16_t back : std::initializer_list<uint16_t>{64, 320, 576, 832}) {
    EXPECT_EQ(shownPoints.X[back], 0) << "point " << back;
    EXPECT_EQ(shownPoints.Z[back], -200 + 15 + draw(back)) << "point " << back;
  }
  for (const uint16_t front : std::initializer_list<uint16_t>{192, 448, 704, 960}) {
    EXPECT_EQ(shownPoints.Z[front], -200 - 15 - draw(front)) << "point " << front;
  }
}

TEST_F(Cylinder, StacksTenPointsToAHeightFromMinus60To40) {
  ScriptRadiusDraws([](uint16_t) -> uint16_t { return 0; });
  BuildCylinder();
  // The height is the index divided by 10, less 60: points 0 to 9 share −60, and 999 / 10 = 99
  // gives 39.
  EXPECT_EQ(shownPoints.Y[0], -60);
  EXPECT_EQ(shownPoints.Y[9], -60);
  EXPECT_EQ(shownPoints.Y[10], -59);
  EXPECT_EQ(shownPoints.Y[999], 39);
  EXPECT_EQ(shownPoints.Y[1000], 40);
}

TEST_F(Cylinder, DividesItsProductsTruncatingTowardZero) {
  ScriptRadiusDraws([](uint16_t) -> uint16_t { return 0; });  // r = 15 everywhere
  BuildCylinder();
  // Turn 96: cosine −181, sine 181; turn 160: both −181. −2,715 / 256 is −10, not −11.
  EXPECT_EQ(shownPoints.X[96], -10);
  // Here the product is +2,715, so Z is −200 + 10; at turn 160 it is −2,715 and Z is −200 − 10,
  // where rounding down would give −211.
  EXPECT_EQ(shownPoints.Z[96], -190);
  EXPECT_EQ(shownPoints.X[160], -10);
  EXPECT_EQ(shownPoints.Z[160], -210);
}

TEST(RunMorph, DrawsPresentsAndPausesForEachFrameFromZeroTo100) {
  fake::Reset();
  AcquireFrame();
  Fill(livePoints, 0);
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    livePoints.X[i] = -100;
    livePoints.Y[i] = -100;
  }
  BuildCollapseSteps();  // step 128: each frame moves every point one unit toward the origin
  // Drops what the setup logged, so that entry 4 × n below belongs to frame n.
  fake::State().log.clear();
  int wrongPictures = 0;
  fake::State().onScreenWritten = [&](int n) {
    // Frame k = n − 1 shows all points on one pixel, (60 + k, k), in the shade of depth 0.
    const auto& video = fake::State().video;
    // Exactly one lit pixel also proves that the previous frame's pixel was erased, as the points
    // move by one pixel each time.
    const auto lit = std::count_if(video.begin(), video.end(), [](uint8_t v) { return v != 0; });
    const int k = n - 1;
    if (lit != 1 || video[static_cast<std::size_t>(k * 320 + 60 + k)] != 55) ++wrongPictures;
  };

  RunMorph();

  EXPECT_EQ(fake::State().screenWrites, 101);
  EXPECT_EQ(wrongPictures, 0);
  const std::vector<fake::Event>& log = fake::State().log;
  // Must stop the test on a mismatch, since the loop below indexes four entries for each of the
  // 101 frames.
  ASSERT_EQ(log.size(), 101u * 4);
  for (std::size_t n = 0; n < 101; ++n) {
    EXPECT_EQ(log[4 * n].call, fake::Call::ScreenWriteStarts) << "frame " << n;
    EXPECT_EQ(log[4 * n + 1].call, fake::Call::VideoMemory) << "frame " << n;
    EXPECT_EQ(log[4 * n + 2].call, fake::Call::ScreenWritten) << "frame " << n;
    EXPECT_EQ(log[4 * n + 3].call, fake::Call::DelayMs) << "frame " << n;
    EXPECT_EQ(log[4 * n + 3].first, 5u) << "frame " << n;
  }
  EXPECT_TRUE(std::all_of(frame, frame + frameImageSize, [](uint8_t v) { return v == 0; }));
}

}  // namespace
