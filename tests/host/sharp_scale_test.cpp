// Sharp scaling: nearest-neighbour's picture at whole multiples, every source pixel the same size
// at any other, and pinned frames at the sizes the program uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/host_error.h"
#include "host/picture/sharp_scale.h"
#include "tests/support/scaling_pictures.h"

namespace {

using host::RgbPicture;
using host::Rgb;

// The reference the scaler is held to at whole multiples. Integer division rounds each output
// position down to a source position, so at twice the size output columns 0 and 1 take source
// column 0, and 2 and 3 take column 1. Pixels are appended row by row, the order the index below
// also assumes.
RgbPicture Nearest(const RgbPicture& source, int width, int height) {
  RgbPicture out{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The row must be rounded down before it is multiplied by the source's width, or the index
      // would land partway along a row. From 320x200 to 640x400, y = 3 and x = 5 give row 1 and
      // column 2, so index 322.
      out.pixels.push_back(source.pixels[static_cast<std::size_t>((y * source.height / height) * source.width +
                                                                  x * source.width / width)]);
    }
  }
  return out;
}

struct SizeCase {
  const char* name;
  bool text;
  int width, height;
};

class SharpAtWholeMultiple : public ::testing::TestWithParam<SizeCase> {};

// Compares with no tolerance: at a whole multiple no pixel may be blended, not even by one level.
TEST_P(SharpAtWholeMultiple, IsNearestNeighbourExactly) {
  const SizeCase& size = GetParam();
  const RgbPicture source = size.text ? fake::TextPicture() : fake::GraphicsPicture();
  host::SharpScaler scaler;
  RgbPicture out;
  scaler.Scale(source, size.width, size.height, out);
  EXPECT_TRUE(out.pixels == Nearest(source, size.width, size.height).pixels);
}

// The two axes needn't share a factor: 960x1000 is 3 times across and 5 times down. A size added
// here must be a whole multiple on both axes, because elsewhere blending makes the exact
// comparison fail.
INSTANTIATE_TEST_SUITE_P(Sizes, SharpAtWholeMultiple,
                         ::testing::Values(SizeCase{"GraphicsAsIs", false, 320, 200},
                                           SizeCase{"GraphicsTwice", false, 640, 400},
                                           SizeCase{"GraphicsThreeByFive", false, 960, 1000},
                                           SizeCase{"GraphicsFive", false, 1600, 1000},
                                           SizeCase{"TextAsIs", true, 640, 400},
                                           SizeCase{"TextTwice", true, 1280, 800}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct AxisCase {
  int source, output;
};

// The light an output line gets from each source line in turn, lit alone on black: its total is
// the source line's size on the output, in output pixels.
std::vector<double> DrawnSizes(int source, int output, bool alongRows) {
  // One scaler and one output picture serve every call, so results also have to hold when both are
  // reused.
  host::SharpScaler scaler;
  RgbPicture out;
  std::vector<double> sizes;
  for (int lit = 0; lit < source; ++lit) {
    // The picture is one pixel thick, so the index of the lit pixel is the same whether the line
    // runs across or down.
    RgbPicture picture = alongRows ? fake::FlatPicture(source, 1, {}) : fake::FlatPicture(1, source, {});
    picture.pixels[static_cast<std::size_t>(lit)] = {255, 255, 255};
    alongRows ? scaler.Scale(picture, output, 1, out) : scaler.Scale(picture, 1, output, out);
    double total = 0;
    // Black and white have equal channels, so green alone measures the light. A blended pixel adds
    // its fraction: three full pixels and parts adding up to 0.6 make 3.6.
    for (const Rgb& pixel : out.pixels) total += pixel.green / 255.0;
    sizes.push_back(total);
  }
  return sizes;
}

class SharpAxis : public ::testing::TestWithParam<AxisCase> {};

// Nearest gives 3.6 as rows of 3 and 4; sharp gives every row 3.6 pixels' worth of light.
TEST_P(SharpAxis, DrawsEverySourceLineTheSameSize) {
  const auto [source, output] = GetParam();
  const double expected = static_cast<double>(output) / source;
  for (bool alongRows : {true, false}) {
    const std::vector<double> sizes = DrawnSizes(source, output, alongRows);
    // If the smallest and the largest size are both near the expected one, every size between them
    // is too. The 0.05 leaves room for levels rounded to 8 bits.
    const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_NEAR(*smallest, expected, 0.05) << (alongRows ? "columns" : "rows");
    EXPECT_NEAR(*largest, expected, 0.05) << (alongRows ? "columns" : "rows");
  }
}

// Includes shrinking, where a source line is worth less than one output pixel: 200 to 150 expects
// 0.75 and 640 to 320 expects 0.5.
INSTANTIATE_TEST_SUITE_P(Sizes, SharpAxis,
                         ::testing::Values(AxisCase{200, 720}, AxisCase{200, 1080}, AxisCase{320, 1440},
                                           AxisCase{320, 1000}, AxisCase{400, 720}, AxisCase{640, 960},
                                           AxisCase{200, 150}, AxisCase{640, 320}),
                         [](const auto& instance) {
                           return std::to_string(instance.param.source) + "To" + std::to_string(instance.param.output);
                         });

TEST(SharpScale, BlendsOnlyAtTheEdgesOfGrownPixels) {
  // 720 rows: every source row grows to 3, then 600 rows go to 720; a flat area stays flat and
  // each edge between two source rows blends over at most one output row.
  RgbPicture stripes = fake::FlatPicture(320, 200, {});
  // Even rows are white and odd rows stay black, so all 199 boundaries between the 200 rows are
  // full-contrast edges.
  for (int y = 0; y < 200; y += 2) {
    for (int x = 0; x < 320; ++x) stripes.pixels[static_cast<std::size_t>(y * 320 + x)] = {255, 255, 255};
  }
  host::SharpScaler scaler;
  RgbPicture out;
  scaler.Scale(stripes, 960, 720, out);
  int blended = 0;
  for (int y = 0; y < 720; ++y) {
    // The first pixel stands for its whole row: every source row is one colour across.
    const uint8_t level = out.pixels[static_cast<std::size_t>(y * 960)].green;
    if (level != 0 && level != 255) ++blended;
  }
  EXPECT_LE(blended, 199);  // at most one a boundary
  // Boundary k lies at 3.6 * k output rows, which is whole only when k is a multiple of 5. That is
  // 39 of the 199, so the other 160 fall inside an output row.
  EXPECT_GT(blended, 100);  // and not none: 3.6 is no whole number
}

struct GoldenCase {
  const char* name;
  bool text;
  int width, height;
  const char* hash;
};

class SharpGolden : public ::testing::TestWithParam<GoldenCase> {};

// Pins sizes that aren't whole multiples, where Nearest can't serve as the reference. The hash
// depends on the test picture as well as on the scaler, so a change to either shows here, and the
// failure prints the new hash.
TEST_P(SharpGolden, DrawsTheFixedFrameAsBefore) {
  const GoldenCase& golden = GetParam();
  host::SharpScaler scaler;
  RgbPicture out;
  scaler.Scale(golden.text ? fake::TextPicture() : fake::GraphicsPicture(), golden.width, golden.height, out);
  EXPECT_EQ(fake::PictureHash(out), golden.hash) << "actual hash " << fake::PictureHash(out);
}

INSTANTIATE_TEST_SUITE_P(Frames, SharpGolden,
                         ::testing::Values(GoldenCase{"Graphics960x720", false, 960, 720, "c4a30fa7c33b47ee"},
                                           GoldenCase{"Graphics1440x1080", false, 1440, 1080, "d8d13e214c3462c3"},
                                           GoldenCase{"Graphics1000x750", false, 1000, 750, "ae86903b8c1d2a73"},
                                           GoldenCase{"Graphics256x160", false, 256, 160, "6701748792320909"},
                                           GoldenCase{"Text960x720", true, 960, 720, "3c0f64bcde3a338b"},
                                           GoldenCase{"Text1440x1080", true, 1440, 1080, "82f905706eaa5f75"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(SharpScale, RefusesEmptyPicturesAndSizes) {
  host::SharpScaler scaler;
  RgbPicture out;
  EXPECT_THROW(scaler.Scale(fake::GraphicsPicture(), 0, 720, out), host::HostError);
  EXPECT_THROW(scaler.Scale(fake::GraphicsPicture(), 960, -1, out), host::HostError);
  EXPECT_THROW(scaler.Scale(RgbPicture{}, 960, 720, out), host::HostError);
  // This picture claims 2 by 2 but holds none of its four pixels, so the pixel data has to be
  // checked along with the sizes.
  EXPECT_THROW(scaler.Scale(RgbPicture{2, 2, {}}, 960, 720, out), host::HostError);
}

}  // namespace
