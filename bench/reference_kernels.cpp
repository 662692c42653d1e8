// The reference loops: everything a frame needs is a local array or a local value.
#include "bench/reference_kernels.h"

#include <algorithm>

namespace bench {

namespace {

// Recomputes the show's stream and morph frames from recorded states without touching its globals.
// Both functions copy the recorded points into local arrays, work on those, and copy the final
// positions out. Plot, which they share, projects a point and writes straight into the caller's
// image, which must hold at least 320 × 200 = 64,000 bytes and is never cleared here. The stream
// loop also uses Plot's result, to re-seed points that left the screen with its own generator and
// angle.
constexpr int pointCountInt = pointCount;
constexpr int screenWidthInt = 320;
// The benchmark takes its constant of this name from elsewhere; the two must be equal, or the
// final positions would belong to different steps.
constexpr int lastMorphFrame = 100;

// The same generator as the runtime's (PCG32, XSH-RR, multiply-and-reject), held in a local.
struct LocalGenerator {
  uint64_t state;

  // Both calls only advance the state and their results are dropped: one before the seed is added,
  // one to mix it in.
  explicit LocalGenerator(uint32_t seed) : state(0) {
    Next();
    state += seed;
    Next();
  }

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    // The rotation is the top five bits, 0 to 31. The mask turns the left shift for rotation 0
    // into 0, since shifting 32 bits by 32 is undefined.
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
  }

  // The high half of the product is the result, 0 to n - 1. The low half is tested to keep the
  // results equally likely: for n = 200 the threshold is 2^32 mod 200 = 96, and lower values are
  // drawn again. The remainder is computed only when the low half is below n, so n = 0 returns 0
  // without dividing by it.
  uint16_t Below(uint16_t n) {
    uint64_t product = static_cast<uint64_t>(Next()) * n;
    if (static_cast<uint32_t>(product) < n) {
      const uint32_t threshold = (0u - static_cast<uint32_t>(n)) % n;
      while (static_cast<uint32_t>(product) < threshold) product = static_cast<uint64_t>(Next()) * n;
    }
    return static_cast<uint16_t>(product >> 32);
  }

  // The offset is the lowest result: From(20, 80) gives 80 to 99, From(200, -100) gives -100 to
  // 99.
  int16_t From(uint16_t n, int offset) { return static_cast<int16_t>(Below(n) + offset); }
};

// Projection, clipping, shade and plot of one point; 16-bit wrapping where the show wraps.
inline bool Plot(int16_t x, int16_t y, int16_t z, int16_t shadeDepth, uint8_t* image) {
  const auto d = static_cast<int16_t>(z + 256);
  // Wraps beyond 127: x = 128 becomes -32768 and lands on the other side.
  const auto scaledX = static_cast<int16_t>(x << 8);
  const auto scaledY = static_cast<int16_t>(y << 8);
  // With x = 50 and z = -156, d is 100 and the column is 12800 / 100 + 160 = 288. At z = -256 the
  // divisor would be 0, so the scaled value is used undivided.
  const auto sx = static_cast<uint16_t>((d != 0 ? scaledX / d : scaledX) + 160);
  const auto sy = static_cast<uint16_t>((d != 0 ? scaledY / d : scaledY) + 100);
  // The unsigned casts turn a negative coordinate into a large one, -1 into 65535, so one
  // comparison per axis covers both edges.
  if (sx >= 320 || sy >= 200) return false;
  // Nearer points get higher values: depth 100 gives 255 - 250 = 5, depth 0 gives 55, depth -256
  // gives 183.
  image[sy * screenWidthInt + sx] = static_cast<uint8_t>(255 - (static_cast<int16_t>(shadeDepth + 400) >> 1));
  return true;
}

}  // namespace

void ReferenceStreamFrames(const StreamStart& start, const RecordedShow& show, uint16_t frames, uint8_t* image,
                           StreamEnd& end) {
  int16_t x[pointCount], y[pointCount], z[pointCount];
  int16_t sine[trigTableSize], cosine[trigTableSize];
  std::copy_n(start.points.X, pointCount, x);
  std::copy_n(start.points.Y, pointCount, y);
  std::copy_n(start.points.Z, pointCount, z);
  std::copy(show.degreeSine.begin(), show.degreeSine.end(), sine);
  std::copy(show.degreeCosine.begin(), show.degreeCosine.end(), cosine);
  int angle = start.emitAngle;
  LocalGenerator random(start.seed);
  const auto mode = static_cast<int>(start.mode);

  // The order of the draws is part of the result. Swapping two of them would hand each value to
  // another coordinate and shift all later particles.
  const auto respawn = [&](int i) {
    const auto ring = [&] {
      x[i] = static_cast<int16_t>(sine[angle] >> 3);
      y[i] = static_cast<int16_t>(cosine[angle] >> 3);
    };
    switch (mode) {
      case 0:
      case 7:
        x[i] = random.From(200, -100);
        y[i] = random.From(200, -100);
        z[i] = random.From(100, 0);
        break;
      case 1:
        angle = random.Below(360);
        ring();
        z[i] = random.From(100, 0);
        break;
      case 2:
      case 3:
        angle += 2;
        // 360 itself is kept and used as an index, so the tables need at least 361 entries; 362
        // becomes 2.
        if (angle > 360) angle -= 360;
        ring();
        z[i] = mode == 2 ? random.From(100, 0) : random.From(20, 80);
        break;
      case 4:
        angle -= 2;
        if (angle < 0) angle += 360;
        ring();
        z[i] = random.From(20, 80);
        break;
      case 5: {
        // Here q is drawn before p, but the sign of p before that of q. Each ends up 20 to 39 away
        // from the centre line, on either side.
        int q = random.From(20, 20);
        int p = random.From(20, 20);
        if (random.Below(2) == 1) p = -p;
        if (random.Below(2) == 1) q = -q;
        x[i] = static_cast<int16_t>(p);
        y[i] = static_cast<int16_t>(q);
        z[i] = random.From(20, 80);
        break;
      }
      case 6: {
        const int q = random.From(80, -40);
        int p = random.From(20, 20);
        if (random.Below(2) == 1) p = -p;
        x[i] = static_cast<int16_t>(p);
        y[i] = static_cast<int16_t>(q);
        z[i] = random.From(20, 80);
        break;
      }
    }
  };

  for (int frame = 0; frame < frames; ++frame) {
    for (int i = 0; i < pointCountInt; ++i) {
      const int16_t depth = z[i];
      const auto nearer = static_cast<int16_t>(depth - 1);
      z[i] = nearer;
      // The point is projected at its old depth but shaded at the new one. A re-seeded point is
      // not drawn until the next frame.
      if (!Plot(x[i], y[i], depth, nearer, image)) respawn(i);
    }
  }

  std::copy_n(x, pointCount, end.points.X);
  std::copy_n(y, pointCount, end.points.Y);
  std::copy_n(z, pointCount, end.points.Z);
  end.emitAngle = static_cast<int16_t>(angle);
}

void ReferenceMorphStage(const MorphStage& stage, uint8_t* image, PointSet& shown) {
  int16_t baseX[pointCount], baseY[pointCount], baseZ[pointCount];
  int16_t stepX[pointCount], stepY[pointCount], stepZ[pointCount];
  int16_t x[pointCount], y[pointCount], z[pointCount];
  std::copy_n(stage.base.X, pointCount, baseX);
  std::copy_n(stage.base.Y, pointCount, baseY);
  std::copy_n(stage.base.Z, pointCount, baseZ);
  std::copy_n(stage.step.X, pointCount, stepX);
  std::copy_n(stage.step.Y, pointCount, stepY);
  std::copy_n(stage.step.Z, pointCount, stepZ);

  // The product wraps to 16 bits before the division by 128, which truncates toward zero.
  const auto interpolate = [](int16_t base, int16_t step, int k) {
    // A step of 64 adds 64 / 128 = 0 at k = 1 and 6400 / 128 = 50 at k = 100. A step of 400 wraps
    // at k = 100: 40000 becomes -25536, which adds -199.
    return static_cast<int16_t>(base + static_cast<int16_t>(step * k) / 128);
  };
  // Each frame starts from the base, not from the frame before, so truncation does not build up.
  for (int k = 0; k <= lastMorphFrame; ++k) {
    for (int i = 0; i < pointCountInt; ++i) {
      x[i] = interpolate(baseX[i], stepX[i], k);
      y[i] = interpolate(baseY[i], stepY[i], k);
      z[i] = interpolate(baseZ[i], stepZ[i], k);
    }
    // The result is ignored: a point off the screen is left undrawn, not re-seeded. Where two
    // points share a pixel, the higher index wins.
    for (int i = 0; i < pointCountInt; ++i) Plot(x[i], y[i], z[i], z[i], image);
  }

  std::copy_n(x, pointCount, shown.X);
  std::copy_n(y, pointCount, shown.Y);
  std::copy_n(z, pointCount, shown.Z);
}

}  // namespace bench
