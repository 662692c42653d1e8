// The CRT look: what it must keep at every size (white, black, single points), what it adds only
// where the output can show it (scan-line gaps, the grille), and pinned frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host_error.h"
#include "host/picture/crt_scale.h"
#include "tests/support/scaling_pictures.h"

namespace {

using host::RgbPicture;
using host::Rgb;
using host::ScanLines;

// Small source pictures are scaled to many output sizes and the result is judged in three ways.
// Properties that hold at every size are checked with tolerances, the scan lines and grille by
// measuring the spread of brightness on flat grey, and fixed frames by a hash of the output.
// Further tests reuse one scaler for two frames, to show that its kept state does not leak between
// them, and pass it empty input, which it must refuse by throwing.
struct Size {
  int width, height;
};

// From the smallest window to a 4:3 picture larger than a 4K frame holds.
const Size sizes[] = {{320, 240},  {640, 480},   {960, 720},   {1280, 960},
                      {1440, 1080}, {1600, 1200}, {2880, 2160}, {3840, 2880}};

// GoogleTest accepts only letters, digits and underscores in these names, so the sizes are joined
// by the letter x, as in 320x240.
std::string SizeName(const ::testing::TestParamInfo<Size>& instance) {
  return std::to_string(instance.param.width) + "x" + std::to_string(instance.param.height);
}

class CrtAtEverySize : public ::testing::TestWithParam<Size> {
 protected:
  // The picture is returned by copy, so it survives the next Draw, which reuses both the scaler
  // and the output buffer. GoogleTest builds a new fixture for each test, so this reuse stays
  // within one test.
  RgbPicture Draw(const RgbPicture& source, ScanLines lines) {
    scaler.Scale(source, lines, GetParam().width, GetParam().height, out);
    return out;
  }

  host::CrtScaler scaler;
  RgbPicture out;
};

TEST_P(CrtAtEverySize, KeepsTheWhiteFlashWhite) {
  // Both sources stand for 400 scan lines: 200 rows drawn twice, or 400 drawn once. The pair is
  // spelt out in each element because the braced list needs one common type.
  for (const auto& [source, lines] : {std::pair{fake::FlatPicture(320, 200, {255, 255, 255}), ScanLines::doubled},
                                      std::pair{fake::FlatPicture(640, 400, {255, 255, 255}), ScanLines::single}}) {
    const RgbPicture drawn = Draw(source, lines);
    uint8_t darkest = 255;
    // The minimum runs over every channel of every pixel, so a single dark gap or one tinted
    // grille column is enough to fail.
    for (const Rgb& pixel : drawn.pixels) darkest = std::min({darkest, pixel.red, pixel.green, pixel.blue});
    EXPECT_GE(darkest, 243) << source.width << " × " << source.height;  // 95 % of 255, rounded up
  }
}

TEST_P(CrtAtEverySize, KeepsBlackBlack) {
  for (const auto& [source, lines] : {std::pair{fake::FlatPicture(320, 200, {}), ScanLines::doubled},
                                      std::pair{fake::FlatPicture(640, 400, {}), ScanLines::single}}) {
    const RgbPicture drawn = Draw(source, lines);
    // Black has no tolerance, unlike white: any glow or offset added to an unlit picture fails.
    EXPECT_TRUE(std::all_of(drawn.pixels.begin(), drawn.pixels.end(), [](Rgb p) { return p == Rgb{0, 0, 0}; }))
        << source.width << " × " << source.height;
  }
}

// A source pixel to light, in 320 by 200 coordinates. The colour matters per channel: a channel at
// 0 asks nothing of the output, since the test sets only a lower bound.
struct LitPoint {
  int x, y;
  Rgb colour;
};

// Away from each other, at the edges and corners too, in full and part levels.
const LitPoint points[] = {{10, 10, {255, 255, 255}}, {37, 101, {255, 0, 0}},  {160, 0, {0, 170, 0}},
                           {319, 199, {0, 0, 255}},    {200, 57, {85, 85, 85}}, {81, 150, {170, 170, 0}},
                           {0, 120, {255, 85, 255}},   {250, 180, {60, 60, 60}}};

TEST_P(CrtAtEverySize, KeepsASingleLitPixelAtHalfItsLevel) {
  RgbPicture source = fake::FlatPicture(320, 200, {});
  // Row by row indexing: the corner point 319, 199 is 199 * 320 + 319 = 63999, the last of the
  // 64000 pixels.
  for (const LitPoint& point : points) source.pixels[static_cast<std::size_t>(point.y * 320 + point.x)] = point.colour;
  const auto [width, height] = GetParam();
  const RgbPicture drawn = Draw(source, ScanLines::doubled);
  for (const LitPoint& point : points) {
    // The output pixels the point covers, and one more around them.
    const int left = std::max(0, point.x * width / 320 - 1), right = std::min(width, ((point.x + 1) * width + 319) / 320 + 1);
    // The start rounds down and the end rounds up, so partly covered rows count, and the clamps
    // keep edge points inside the picture. For y = 101 at height 960, 484.8 to 489.6 becomes rows
    // 483 up to but not including 491.
    const int top = std::max(0, point.y * height / 200 - 1), bottom = std::min(height, ((point.y + 1) * height + 199) / 200 + 1);
    Rgb peak{0, 0, 0};
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const Rgb pixel = drawn.pixels[static_cast<std::size_t>(y * width + x)];
        // Each channel keeps its own peak, which may come from different output pixels, because
        // the grille can favour another channel in each column.
        peak = {std::max(peak.red, pixel.red), std::max(peak.green, pixel.green), std::max(peak.blue, pixel.blue)};
      }
    }
    const std::string where = "the point at " + std::to_string(point.x) + ", " + std::to_string(point.y);
    // Doubling the peak avoids rounding half of an odd level: 85 needs at least 43, as 2 * 42 = 84
    // falls short. The sum is done in int, so it cannot wrap at 255.
    EXPECT_GE(2 * peak.red, point.colour.red) << where;
    EXPECT_GE(2 * peak.green, point.colour.green) << where;
    EXPECT_GE(2 * peak.blue, point.colour.blue) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrtAtEverySize, ::testing::ValuesIn(sizes), SizeName);

// An output size and whether each kind of shading must be visible there. The flags are separate,
// so a size could have one without the other.
struct LookCase {
  const char* name;
  int width, height;
  bool gaps;   // flat grey rows vary with the scan lines
  bool grille;  // flat grey channels vary across the columns
};

class CrtLook : public ::testing::TestWithParam<LookCase> {};

// Where the output has too few pixels a line or a column the shading would only beat against
// them: it is left out there, and shown (faintly) where it fits.
TEST_P(CrtLook, ShowsScanLinesAndTheGrilleOnlyWhereTheyFit) {
  const LookCase& look = GetParam();
  host::CrtScaler scaler;
  RgbPicture out;
  // On flat grey all variation in the output comes from the scaler's shading, not from the
  // picture.
  scaler.Scale(fake::FlatPicture(320, 200, {128, 128, 128}), ScanLines::doubled, look.width, look.height, out);
  const auto at = [&](int x, int y) { return out.pixels[static_cast<std::size_t>(y * look.width + x)]; };
  int rowLow = 255, rowHigh = 0;
  // Only the middle half of the rows is measured, so the picture's borders do not count. Staying
  // in one column and one channel keeps the grille out of this measurement.
  for (int y = look.height / 4; y < look.height * 3 / 4; ++y) {
    rowLow = std::min<int>(rowLow, at(look.width / 2, y).green);
    rowHigh = std::max<int>(rowHigh, at(look.width / 2, y).green);
  }
  int channelSpread = 0;
  for (int x = look.width / 4; x < look.width * 3 / 4; ++x) {
    // The source is grey, so a difference between the channels of one pixel is the grille's doing.
    // Scan lines darken a row as a whole and are left out by staying on one row.
    const Rgb pixel = at(x, look.height / 2);
    channelSpread = std::max(channelSpread, std::max({pixel.red, pixel.green, pixel.blue}) -
                                                std::min({pixel.red, pixel.green, pixel.blue}));
  }
  if (look.gaps) {
    EXPECT_GE(rowHigh - rowLow, 16);
    // The darkest row keeps at least two thirds of the brightest: with a high of 150 the low may
    // not fall under 100. Together with the check above, the gaps must be visible but not deep.
    EXPECT_GE(rowLow * 3, rowHigh * 2) << "the gaps are faint";
  } else {
    // Rows may differ by 2 levels from rounding, while without the grille the channels below must
    // be exactly equal.
    EXPECT_LE(rowHigh - rowLow, 2);
  }
  if (look.grille) {
    EXPECT_GE(channelSpread, 16);
  } else {
    EXPECT_EQ(channelSpread, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrtLook,
                         ::testing::Values(LookCase{"Small", 640, 480, false, false},
                                           LookCase{"Window", 960, 720, false, false},
                                           LookCase{"FullHd", 1440, 1080, true, true},
                                           LookCase{"FourK", 2880, 2160, true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The tunnel's kind of frame: a few points on black, most rows and most of every row dark.
RgbPicture SparsePicture(int shift) {
  RgbPicture picture = fake::FlatPicture(320, 200, {0, 0, 0});
  for (int i = 0; i < 12; ++i) {
    // The steps 37 and 53 share no factor with 320 and 200, so the 12 points fall in 12 different
    // columns and rows. The shift moves them sideways only, wrapping at 320, so the same rows stay
    // lit.
    const int x = (37 * i + shift) % 320, y = (53 * i + 7) % 200;
    // At i = 11 the red is 156 and the blue 220, so no level leaves the byte range. The casts are
    // needed because braces do not allow narrowing from int.
    picture.pixels[static_cast<std::size_t>(y * 320 + x)] = {static_cast<uint8_t>(255 - 9 * i), 200, static_cast<uint8_t>(20 * i)};
  }
  return picture;
}

enum class Frame { graphics, text, sparse };

// The sparse case leaves the switch for the final return, which also gives the function a result
// on every path.
RgbPicture FrameOf(Frame frame) {
  switch (frame) {
    case Frame::graphics:
      return fake::GraphicsPicture();
    case Frame::text:
      return fake::TextPicture();
    case Frame::sparse:
      break;
  }
  return SparsePicture(0);
}

// The hash belongs to this exact frame and size. An intended change of the look changes it, so the
// affected rows must then be updated with the hashes the failures print.
struct GoldenCase {
  const char* name;
  Frame frame;
  int width, height;
  const char* hash;
};

class CrtGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CrtGolden, DrawsTheFixedFrameAsBefore) {
  const GoldenCase& golden = GetParam();
  host::CrtScaler scaler;
  RgbPicture out;
  // The text frame goes in with single lines and the other two doubled, so the hashes pin both
  // modes.
  scaler.Scale(FrameOf(golden.frame), golden.frame == Frame::text ? ScanLines::single : ScanLines::doubled,
               golden.width, golden.height, out);
  EXPECT_EQ(fake::PictureHash(out), golden.hash) << "actual hash " << fake::PictureHash(out);
}

INSTANTIATE_TEST_SUITE_P(Frames, CrtGolden,
                         ::testing::Values(GoldenCase{"Graphics400x300", Frame::graphics, 400, 300, "622668007893f4d3"},
                                           GoldenCase{"Graphics640x480", Frame::graphics, 640, 480, "836ea045ba158830"},
                                           GoldenCase{"Graphics1280x960", Frame::graphics, 1280, 960, "d736a324d8b6e108"},
                                           GoldenCase{"Graphics1440x1080", Frame::graphics, 1440, 1080, "a6d286312b724bbb"},
                                           GoldenCase{"Graphics2880x2160", Frame::graphics, 2880, 2160, "5a65019fdad33fb1"},
                                           GoldenCase{"Text960x720", Frame::text, 960, 720, "4b5876730772e758"},
                                           GoldenCase{"Text1280x960", Frame::text, 1280, 960, "7d8a6a33beb0904e"},
                                           GoldenCase{"Text1440x1080", Frame::text, 1440, 1080, "9227fff2c9b62005"},
                                           GoldenCase{"Sparse1280x960", Frame::sparse, 1280, 960, "7a85d7cfeae85c08"},
                                           GoldenCase{"Sparse1920x1440", Frame::sparse, 1920, 1440, "5162327eeaa63496"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A scaler keeps its tables and rows between frames of the same sizes: nothing of the frame
// before may remain, where it was lit and the next is black, or the other way round.
struct FramePair {
  // The pictures are given as functions, so they are built when the test runs and not while the
  // table is set up. The lambdas must stay without captures to convert to these plain pointers.
  const char* name;
  RgbPicture (*first)();
  RgbPicture (*then)();
};

class CrtAgain : public ::testing::TestWithParam<FramePair> {};

TEST_P(CrtAgain, DrawsTheSecondFrameAsAFreshScalerDoes) {
  // Each size gets its own scaler, so what is tested is a change of frame at a fixed size, not a
  // change of size.
  for (const Size size : {Size{960, 720}, Size{400, 300}}) {
    host::CrtScaler scaler;
    RgbPicture first, again, fresh;
    scaler.Scale(GetParam().first(), ScanLines::doubled, size.width, size.height, first);
    scaler.Scale(GetParam().then(), ScanLines::doubled, size.width, size.height, again);
    // The temporary scaler has drawn nothing before, which makes its output the reference for the
    // second frame.
    host::CrtScaler().Scale(GetParam().then(), ScanLines::doubled, size.width, size.height, fresh);
    // The vectors are compared to a single bool, so a failure prints the size and not every pixel.
    EXPECT_TRUE(again.pixels == fresh.pixels) << size.width << " x " << size.height;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CrtAgain,
    ::testing::Values(FramePair{"GraphicsThenFlat", fake::GraphicsPicture,
                                [] { return fake::FlatPicture(320, 200, {40, 90, 200}); }},
                      FramePair{"GraphicsThenSparse", fake::GraphicsPicture, [] { return SparsePicture(0); }},
                      FramePair{"SparseThenMoved", [] { return SparsePicture(0); }, [] { return SparsePicture(150); }},
                      FramePair{"SparseThenBlack", [] { return SparsePicture(0); },
                                [] { return fake::FlatPicture(320, 200, {0, 0, 0}); }}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Three kinds of empty input must throw HostError: an output width of 0, a source without
// dimensions, and a source whose dimensions promise pixels it does not hold.
TEST(CrtScale, RefusesEmptyPicturesAndSizes) {
  host::CrtScaler scaler;
  RgbPicture out;
  EXPECT_THROW(scaler.Scale(fake::GraphicsPicture(), ScanLines::doubled, 0, 720, out), host::HostError);
  EXPECT_THROW(scaler.Scale(RgbPicture{}, ScanLines::doubled, 960, 720, out), host::HostError);
  // A 3 by 3 picture needs 9 pixels and has none, so checking the width and height alone would let
  // it through.
  EXPECT_THROW(scaler.Scale(RgbPicture{3, 3, {}}, ScanLines::single, 960, 720, out), host::HostError);
}

}  // namespace
