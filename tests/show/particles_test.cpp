// The particle stream: the seeding, each emitter's new particle, and frames of the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/frame.h"
#include "points/particles.h"
#include "points/point_set.h"
#include "points/projection.h"
#include "tables/trig_tables.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_random.h"

namespace {

// Checks the particle stream by placing or seeding particles, scripting the random draws and
// comparing coordinates, requested draw bounds and pixels. UpdateParticles draws each visible
// particle into the frame and moves it one unit nearer, and hands a particle that is off the
// screen a new position according to emitterMode; RespawnPoint is also tested on its own. The
// tests share global state: livePoints, emitterMode, emitAngle and the frame, so the fixture
// resets the mode and angle, and tests place the particles they need. PresentFrame has to follow
// each update before the next, or pixels of the previous frame would remain and be counted.
struct Point {
  int16_t x, y, z;
  bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

Point Live(uint16_t i) { return {livePoints.X[i], livePoints.Y[i], livePoints.Z[i]}; }

void PlaceLive(uint16_t i, Point p) {
  livePoints.X[i] = p.x;
  livePoints.Y[i] = p.y;
  livePoints.Z[i] = p.z;
}

void PlaceAllLive(Point p) {
  for (uint16_t i = 0; i <= lastPoint; ++i) PlaceLive(i, p);
}

// Builds the expected list of draw bounds when the same group of draws is made once per particle,
// in the same order.
std::vector<uint16_t> Repeated(const std::vector<uint16_t>& group, std::size_t times) {
  std::vector<uint16_t> all;
  for (std::size_t n = 0; n < times; ++n) all.insert(all.end(), group.begin(), group.end());
  return all;
}

class ParticleStream : public ::testing::Test {
 protected:
  // The mode and angle are globals that tests change, so each test starts again from the cloud and
  // 60 degrees. The frame must be acquired before Pixel or LitPixels reads it.
  void SetUp() override {
    fake::Reset();
    AcquireFrame();
    BuildDegreeTables();
    scripted::ResetDraws();
    emitterMode = EmitterMode::Cloud;
    emitAngle = 60;
  }

  static uint8_t Pixel(uint16_t x, uint16_t y) { return frame[y * screenWidth + x]; }

  // Counts pixels, not particles: several particles on one pixel count once, and one drawn in
  // shade 0 does not count.
  static std::size_t LitPixels() {
    return frameImageSize - static_cast<std::size_t>(std::count(frame, frame + frameImageSize, 0));
  }
};

TEST_F(ParticleStream, SeedingDrawsXYThenZForEveryParticleAndSetsTheAngleTo60) {
  std::vector<uint16_t> draws;
  // X and Y draws run in opposite directions, so swapping them would be noticed. Both are shifted
  // by −100 and Z is kept: particle 555 draws 155, 44 and 55 and becomes (55, −56, 55).
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    draws.push_back(static_cast<uint16_t>(i % 200));
    draws.push_back(static_cast<uint16_t>(199 - i % 200));
    draws.push_back(static_cast<uint16_t>(i % 100));
  }
  scripted::ScriptDraws(draws);
  // Differs from the fixture's 60, so the check at the end proves that the seeding itself sets the
  // angle.
  emitAngle = 5;
  SeedParticles();
  EXPECT_EQ(scripted::DrawBounds(), Repeated({200, 200, 100}, pointCount));
  EXPECT_EQ(Live(0), (Point{-100, 99, 0}));
  EXPECT_EQ(Live(199), (Point{99, -100, 99}));
  EXPECT_EQ(Live(1000), (Point{-100, 99, 0}));
  EXPECT_EQ(Live(555), (Point{55, -56, 55}));
  EXPECT_EQ(emitAngle, 60);
}

struct Respawn {
  const char* what;
  EmitterMode mode;
  int16_t angleBefore;
  std::vector<uint16_t> draws;
  std::vector<uint16_t> bounds;  // each RandomBelow bound, in call order
  Point born;
  int16_t angleAfter;
};

TEST_F(ParticleStream, EachModeBuildsItsNewParticleFromItsDraws) {
  constexpr Point before{11, 22, 33};
  // Sizes are 20 plus the draw, and a sign draw of 1 means negative: the first four-beams case
  // draws y size 0, x size 19, x sign 1, y sign 0 and depth 5, giving (−39, 20, 85). Spiral and
  // beam depths are 80 plus the draw. A mode outside the eight known ones draws nothing and leaves
  // both particle and angle alone.
  const Respawn cases[] = {
      {"cloud", EmitterMode::Cloud, 77, {0, 199, 42}, {200, 200, 100}, {-100, 99, 42}, 77},
      {"cloud reprise", EmitterMode::CloudReprise, 77, {150, 0, 99}, {200, 200, 100}, {50, -100, 99}, 77},
      {"tunnel", EmitterMode::Tunnel, 77, {135, 7}, {360, 100}, {22, -23, 7}, 135},
      {"tunnel sweep", EmitterMode::TunnelSweep, 100, {3}, {100}, {31, -7, 3}, 102},
      {"anticlockwise spiral", EmitterMode::SpiralAnticlockwise, 100, {19}, {20}, {31, -7, 99}, 102},
      {"clockwise spiral", EmitterMode::SpiralClockwise, 100, {0}, {20}, {31, -5, 80}, 98},
      // y size, x size, x sign, y sign, depth
      {"four beams", EmitterMode::FourBeams, 77, {0, 19, 1, 0, 5}, {20, 20, 2, 2, 20}, {-39, 20, 85}, 77},
      {"four beams", EmitterMode::FourBeams, 77, {19, 0, 0, 1, 19}, {20, 20, 2, 2, 20}, {20, -39, 99}, 77},
      // y, x size, x sign, depth
      {"twin bars", EmitterMode::TwinBars, 77, {79, 0, 0, 19}, {80, 20, 2, 20}, {20, 39, 99}, 77},
      {"twin bars", EmitterMode::TwinBars, 77, {0, 19, 1, 0}, {80, 20, 2, 20}, {-39, -40, 80}, 77},
      {"mode 8", static_cast<EmitterMode>(8), 77, {}, {}, before, 77},
      {"mode 255", static_cast<EmitterMode>(255), 77, {}, {}, before, 77},
  };
  for (const Respawn& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::ResetDraws();
    scripted::ScriptDraws(c.draws);
    PlaceAllLive({1, 2, 3});
    PlaceLive(321, before);
    const PointSet untouched = livePoints;
    emitterMode = c.mode;
    emitAngle = c.angleBefore;

    RespawnPoint(321);

    EXPECT_EQ(scripted::DrawBounds(), c.bounds);
    EXPECT_EQ(Live(321), c.born);
    EXPECT_EQ(emitAngle, c.angleAfter);
    // Puts the re-seeded particle back, so that the comparison of the whole set reports only
    // changes to other particles.
    PlaceLive(321, before);
    EXPECT_EQ(std::memcmp(&untouched, &livePoints, sizeof untouched), 0) << "another particle changed";
  }
}

// The sweep tests "greater than 360" and "less than 0" strictly, and the ring is placed at the
// angle after the step.
TEST_F(ParticleStream, TheSweepStepsTheAngleByTwoDegreesAndWrapsStrictly) {
  // With a step of 2, 358 becomes 360 and stays, while 359 becomes 361 and wraps to 1. Going down,
  // 2 becomes 0 and stays, while 1 becomes −1 and wraps to 359. Angle 360 is thus a value the ring
  // lookup has to accept.
  const struct {
    EmitterMode mode;
    int16_t before, after;
    int16_t ringX, ringY;
  } cases[] = {
      {EmitterMode::TunnelSweep, 358, 360, 0, 32},
      {EmitterMode::TunnelSweep, 359, 1, 0, 32},
      {EmitterMode::TunnelSweep, 360, 2, 1, 32},
      {EmitterMode::SpiralAnticlockwise, 358, 360, 0, 32},
      {EmitterMode::SpiralAnticlockwise, 359, 1, 0, 32},
      {EmitterMode::SpiralAnticlockwise, 360, 2, 1, 32},
      {EmitterMode::SpiralClockwise, 2, 0, 0, 32},
      {EmitterMode::SpiralClockwise, 1, 359, -1, 32},
      {EmitterMode::SpiralClockwise, 0, 358, -2, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " from " << c.before);
    scripted::ScriptDraws({0});
    emitterMode = c.mode;
    emitAngle = c.before;
    RespawnPoint(0);
    EXPECT_EQ(emitAngle, c.after);
    EXPECT_EQ(livePoints.X[0], c.ringX);
    EXPECT_EQ(livePoints.Y[0], c.ringY);
  }
}

// Ring x and y are the table entries divided by 8 rounded down, not toward zero.
TEST_F(ParticleStream, TheRingRoundsTheTableEntriesDown) {
  // Negative entries tell the two roundings apart: −4 / 8 rounds down to −1 but would truncate to
  // 0, and −181 / 8 gives −23 where +181 / 8 gives 22.
  const struct {
    uint16_t angle;
    int16_t x, y;  // from the sine and cosine entries
  } cases[] = {
      {359, -1, 32},  // sine −4
      {358, -2, 32},  // sine −9
      {1, 0, 32},     // sine 4
      {2, 1, 32},     // sine 9
      {90, 32, 0},    // sine 256
      {270, -32, 0},  // sine −256
      {180, 0, -32},  // cosine −256
      {135, 22, -23}, // ±181
  };
  emitterMode = EmitterMode::Tunnel;
  for (const auto& c : cases) {
    scripted::ScriptDraws({c.angle, 50});
    RespawnPoint(0);
    EXPECT_EQ(livePoints.X[0], c.x) << "angle " << c.angle;
    EXPECT_EQ(livePoints.Y[0], c.y) << "angle " << c.angle;
  }
}

TEST_F(ParticleStream, AReseededParticleIsDrawnOnlyFromTheNextFrameAtItsNewDepth) {
  PlaceAllLive({0, 0, -10});         // at the centre, never re-seeded
  PlaceLive(400, {100, 0, -100});    // column 324: off the screen this frame
  scripted::ScriptDraws({136, 0, 99});  // the cloud's (36, −100, 99)

  UpdateParticles();
  EXPECT_EQ(scripted::DrawBounds(), (std::vector<uint16_t>{200, 200, 100}));
  EXPECT_EQ(Live(400), (Point{36, -100, 99})) << "the new particle must not move in its own frame";
  EXPECT_EQ(LitPixels(), 1u) << "only the centre";
  PresentFrame();

  // Projected at d = 355 (column 185, row 28; d = 354 would give column 186, d = 356 row 29),
  // in the shade of depth 98.
  UpdateParticles();
  // The expected pixel fits coordinate × 256 / d, truncated, from the centre (160, 100): 36 × 256
  // / 355 is 25 and −100 × 256 / 355 is −72. The position uses the depth before the move, d = 256
  // + 99, but the shade uses the depth after it.
  EXPECT_EQ(Pixel(185, 28), 6);
  EXPECT_EQ(LitPixels(), 2u);
  EXPECT_EQ(Live(400), (Point{36, -100, 98}));
  EXPECT_EQ(scripted::DrawBounds().size(), 3u);
}

TEST_F(ParticleStream, AParticleOnTheAxisStaysAtTheCentreAndItsShadeCycles) {
  PlaceAllLive({0, 0, -395});
  // The shades of depths −396 to −403: one step brighter every two frames, black after −400.
  const uint8_t shades[] = {253, 254, 254, 255, 255, 0, 0, 1};
  // The shades fit 55 less half the depth, rounded down and kept to 8 bits: depth −400 gives 255,
  // and −401 gives 55 + 201 = 256, which is stored as 0.
  for (const uint8_t shade : shades) {
    UpdateParticles();
    EXPECT_EQ(Pixel(160, 100), shade);
    EXPECT_EQ(LitPixels(), shade == 0 ? 0u : 1u);
    PresentFrame();
  }
  EXPECT_EQ(Live(0), (Point{0, 0, -403}));
  EXPECT_EQ(Live(1000), (Point{0, 0, -403}));
  EXPECT_TRUE(scripted::DrawBounds().empty());
}

TEST_F(ParticleStream, AChangeOfModeMovesNoParticle) {
  SeedParticles();
  for (int f = 0; f <= 500; ++f) {
    UpdateParticles();
    PresentFrame();
  }
  const PointSet before = livePoints;
  EXPECT_EQ(emitAngle, 60) << "the cloud leaves the angle alone";
  // Forgets the draws of the 501 cloud frames, so the bounds checked at the end come from the
  // single update in the new mode.
  scripted::ResetDraws();

  emitterMode = EmitterMode::FourBeams;
  UpdateParticles();

  std::size_t reseeded = 0;
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    SCOPED_TRACE(::testing::Message() << "particle " << i);
    // Visibility is worked out from the positions before the update, the same ones the update
    // projected; a visible particle must only have come one unit nearer.
    if (ProjectPoint(before.X[i], before.Y[i], before.Z[i]).visible) {
      EXPECT_EQ(Live(i), (Point{before.X[i], before.Y[i], static_cast<int16_t>(before.Z[i] - 1)}));
    } else {
      ++reseeded;
      EXPECT_TRUE(std::abs(livePoints.X[i]) >= 20 && std::abs(livePoints.X[i]) <= 39) << livePoints.X[i];
      EXPECT_TRUE(std::abs(livePoints.Y[i]) >= 20 && std::abs(livePoints.Y[i]) <= 39) << livePoints.Y[i];
      EXPECT_TRUE(livePoints.Z[i] >= 80 && livePoints.Z[i] <= 99) << livePoints.Z[i];
    }
  }
  // Without at least one re-seeded particle the range checks above would pass without testing
  // anything.
  EXPECT_GT(reseeded, 0u);
  EXPECT_EQ(scripted::DrawBounds(), Repeated({20, 20, 2, 2, 20}, reseeded));
}

TEST_F(ParticleStream, AfterTheEightPhasesEveryParticleComesFromTheLastCloud) {
  SeedParticles();
  // Has to follow the seeding, which would overwrite it. On the axis it is never re-seeded, so it
  // loses one unit in each of the 8 × 501 = 4,008 frames.
  PlaceLive(123, {0, 0, 50});  // stuck at the centre for the whole stream
  for (uint16_t m = 0; m <= 7; ++m) {
    for (int f = 0; f <= 500; ++f) {
      emitterMode = static_cast<EmitterMode>(m);
      UpdateParticles();
      PresentFrame();
    }
  }
  EXPECT_EQ(Live(123), (Point{0, 0, 50 - 4008}));
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    if (i == 123) continue;
    EXPECT_TRUE(livePoints.X[i] >= -100 && livePoints.X[i] <= 99) << i << ": " << Live(i);
    EXPECT_TRUE(livePoints.Y[i] >= -100 && livePoints.Y[i] <= 99) << i << ": " << Live(i);
    // The lower limit comes from the projection: at depth −254 a particle with X = 1 and Y = 0 is
    // 256 / 2 = 128 columns from the centre, still on the screen, and moves to −255. There it
    // would be 256 columns away, so the next update re-seeds it.
    EXPECT_TRUE(livePoints.Z[i] >= -255 && livePoints.Z[i] <= 99) << i << ": " << Live(i);
  }
}

}  // namespace
