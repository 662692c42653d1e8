// The pixel protocols' encoders, read back as a terminal reads them: every shown pixel's index and
// colour, at sizes that grow the picture by whole and broken factors and that reduce it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/terminal/brightest_point_reduction.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/pixel_image.h"
#include "host/terminal/sixel_encoder.h"
#include "tests/support/terminal_images.h"

namespace {

using host::IndexedPicture;
using host::Rgb;
using host::Size;
using host::terminal::DrawPixelImage;
using host::terminal::PixelImage;

// The DAC's 6-bit level behind an 8-bit colour component.
int Level(uint8_t component) { return (component * 63 + 127) / 255; }
// A sixel percent back in 6-bit levels, as a terminal with the VGA's DAC would take it.
int LevelOfPercent(int percent) { return static_cast<int>(std::lround(percent * 63.0 / 100.0)); }

// A frame like the show's: black with a band of many shades, a few single lit points, and
// indices of one colour (the DAC often repeats a colour). `colours` distinct DAC entries in use.
IndexedPicture TestPicture(int colours = 256) {
  machine::DacPalette dac{};
  for (int i = 0; i < 256; ++i) {
    const int shade = i % colours;
    dac[static_cast<std::size_t>(i) * 3] = static_cast<uint8_t>(shade % 64);
    dac[static_cast<std::size_t>(i) * 3 + 1] = static_cast<uint8_t>((shade * 5) % 64);
    dac[static_cast<std::size_t>(i) * 3 + 2] = static_cast<uint8_t>((shade / 4) % 64);
  }
  IndexedPicture picture{host::graphicsWidth, host::graphicsHeight, std::vector<uint8_t>(320 * 200, 0), host::ExpandDac(dac)};
  for (int y = 60; y < 110; ++y) {
    for (int x = 20; x < 300; ++x) picture.indices[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
  }
  for (const auto& [x, y, index] : {std::tuple{0, 0, 255}, {319, 199, 200}, {160, 5, 17}, {3, 150, 99}, {318, 1, 1}}) {
    picture.indices[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>(index);
  }
  return picture;
}

// What the pipeline shows at `size`: the scaler's nearest, or below 320 × 200 the brightest-point reduction.
std::vector<Rgb> Expected(const IndexedPicture& picture, Size size) {
  if (size.width < picture.width || size.height < picture.height) {
    std::vector<uint8_t> indices(static_cast<std::size_t>(size.width * size.height));
    host::terminal::ReduceToBrightest(picture, size, indices, static_cast<std::size_t>(size.width));
    std::vector<Rgb> colours;
    for (const uint8_t index : indices) colours.push_back(picture.palette[index]);
    return colours;
  }
  return host::DrawRgbPicture(picture, host::Scale::nearest, size).pixels;
}

class PixelEncoderSizes : public testing::TestWithParam<Size> {};

TEST_P(PixelEncoderSizes, SixelGivesEveryPixelItsIndexAndTheDacColour) {
  const Size size = GetParam();
  const IndexedPicture picture = TestPicture();
  PixelImage image;
  DrawPixelImage(picture, host::Scale::nearest, size, image);
  std::vector<uint8_t> shown;
  host::terminal::ExpandRows(image, shown);
  std::string stream;
  host::terminal::SixelEncoder(256).Encode(image, stream);

  const auto images = terminal_images::DecodeSixels(stream);
  ASSERT_EQ(images.size(), 1u);
  const terminal_images::SixelImage& decoded = images[0];
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors[0];
  ASSERT_EQ(decoded.width, size.width);
  ASSERT_EQ(decoded.height, size.height);
  const std::vector<Rgb> expected = Expected(picture, size);
  int wrong = 0;
  for (std::size_t p = 0; p < decoded.registers.size() && wrong < 5; ++p) {
    const int index = decoded.registers[p];
    if (index != shown[p] || picture.palette[static_cast<std::size_t>(index)] != expected[p]) {
      ADD_FAILURE() << "pixel " << p % static_cast<std::size_t>(size.width) << "," << p / static_cast<std::size_t>(size.width) << ": register " << index << ", index " << int{shown[p]};
      ++wrong;
    }
  }
  for (const auto& [reg, percent] : decoded.percent) {
    const Rgb colour = picture.palette[static_cast<std::size_t>(reg)];
    EXPECT_EQ(LevelOfPercent(percent[0]), Level(colour.red)) << "register " << reg;
    EXPECT_EQ(LevelOfPercent(percent[1]), Level(colour.green)) << "register " << reg;
    EXPECT_EQ(LevelOfPercent(percent[2]), Level(colour.blue)) << "register " << reg;
  }
}

TEST_P(PixelEncoderSizes, KittySendsTheShownIndicesAsAnIndexedPngInChunks) {
  const Size size = GetParam();
  const IndexedPicture picture = TestPicture();
  PixelImage image;
  DrawPixelImage(picture, host::Scale::nearest, size, image);
  std::string stream;
  host::terminal::KittyEncoder().Encode(image, 3, 5, stream);

  const auto images = terminal_images::DecodeKittyImages(stream);
  ASSERT_EQ(images.size(), 1u);
  const terminal_images::KittyImage& decoded = images[0];
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.width, size.width);
  ASSERT_EQ(decoded.height, size.height);
  const std::vector<Rgb> expected = Expected(picture, size);
  std::vector<uint8_t> shown;
  host::terminal::ExpandRows(image, shown);
  EXPECT_EQ(decoded.indices, shown);
  for (std::size_t p = 0; p < expected.size(); ++p) {
    ASSERT_EQ(decoded.palette.at(decoded.indices[p]), expected[p]) << "pixel " << p;
  }
  const std::map<std::string, std::string> keys = {{"a", "T"}, {"f", "100"}, {"q", "2"}, {"C", "1"}, {"p", "1"},
                                                   {"i", "1996"}, {"X", "3"}, {"Y", "5"}, {"m", decoded.keys.contains("m") ? "1" : ""}};
  for (const auto& [key, value] : keys) {
    if (!value.empty()) {
      EXPECT_EQ(decoded.keys.count(key) ? decoded.keys.at(key) : "-", value) << key;
    }
  }
  // The protocol's chunks: at most 4,096 bytes of payload each.
  for (std::size_t at = stream.find("\x1b_G"); at != std::string::npos; at = stream.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = stream.find(';', at), end = stream.find("\x1b\\", at);
    EXPECT_LE(end - semicolon - 1, 4096u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelEncoderSizes,
                         testing::Values(Size{320, 200}, Size{640, 480}, Size{1067, 800}, Size{400, 300}, Size{320, 240},
                                         Size{200, 150}, Size{133, 100}, Size{7, 5}),
                         [](const testing::TestParamInfo<Size>& instance) {
                           return std::to_string(instance.param.width) + "x" + std::to_string(instance.param.height);
                         });

TEST(SixelEncoder, EachDacLevelGoesOutAsItsRoundedPercent) {
  for (int level = 0; level < 64; ++level) {
    EXPECT_EQ(host::terminal::SixelPercent(host::sixBitToEightBit[static_cast<std::size_t>(level)]),
              std::lround(level * 100.0 / 63.0))
        << level;
  }
  EXPECT_EQ(host::terminal::SixelPercent(128), 50);  // not a DAC level: its own share of 255
}

// With fewer registers than the frame has indices: each pixel still shows its colour where the
// colours fit, and otherwise the nearest register's.
TEST(SixelEncoder, WithFewRegistersNumbersTheColoursAfreshAndMapsTheRestToTheNearest) {
  for (const int colours : {12, 40}) {
    const IndexedPicture picture = TestPicture(colours);
    PixelImage image;
    DrawPixelImage(picture, host::Scale::nearest, Size{320, 200}, image);
    std::string stream;
    host::terminal::SixelEncoder(16).Encode(image, stream);
    const auto images = terminal_images::DecodeSixels(stream);
    ASSERT_EQ(images.size(), 1u);
    const terminal_images::SixelImage& decoded = images[0];
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors[0];
    ASSERT_LE(decoded.percent.size(), 16u);
    auto colourOf = [&](int reg) {
      const auto& p = decoded.percent.at(reg);
      return std::array<int, 3>{LevelOfPercent(p[0]), LevelOfPercent(p[1]), LevelOfPercent(p[2])};
    };
    for (const auto& [reg, percent] : decoded.percent) ASSERT_LT(reg, 16);
    for (std::size_t p = 0; p < decoded.registers.size(); ++p) {
      const Rgb want = picture.palette[picture.indices[p]];
      const std::array<int, 3> level{Level(want.red), Level(want.green), Level(want.blue)};
      const std::array<int, 3> got = colourOf(decoded.registers[p]);
      if (colours <= 16) {
        ASSERT_EQ(got, level) << "pixel " << p;
        continue;
      }
      // Nearest as the colours are shown, in 8-bit components.
      auto distance = [&](const std::array<int, 3>& c) {
        int sum = 0;
        for (std::size_t i = 0; i < 3; ++i) {
          const int d = host::sixBitToEightBit[static_cast<std::size_t>(c[i])] - host::sixBitToEightBit[static_cast<std::size_t>(level[i])];
          sum += d * d;
        }
        return sum;
      };
      for (const auto& [reg, percent] : decoded.percent) ASSERT_LE(distance(got), distance(colourOf(reg))) << "pixel " << p;
    }
  }
}

TEST(KittyEncoder, Base64IsTheStandardOne) {
  const std::pair<std::string, std::string> cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [text, encoded] : cases) {
    std::string out;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    host::terminal::AppendBase64(bytes, out);
    EXPECT_EQ(out, encoded) << text;
  }
}

// Padded to whole cells: the image as it was in its corner, black to the cover's edge on the
// right and below, in a register defined black however the image uses its registers.
TEST(SixelEncoder, PadsTheImageWithBlackToTheCellsItCovers) {
  IndexedPicture noBlack = TestPicture();
  std::fill(noBlack.indices.begin(), noBlack.indices.end(), uint8_t{7});  // one grey-blue colour, no black
  noBlack.indices[5 * 320 + 5] = 200;
  struct Case {
    const char* name;
    int registers;
    IndexedPicture picture;
    Size size, cover;
  };
  const Case cases[] = {
      {"black in the image", 256, TestPicture(), {133, 100}, {136, 114}},
      {"a register left free", 256, noBlack, {735, 551}, {740, 551}},
      {"below only, rows of a band shared", 256, TestPicture(), {320, 200}, {320, 209}},
      {"few registers", 16, TestPicture(12), {400, 300}, {408, 304}},
      {"few registers, no black", 4, noBlack, {330, 205}, {333, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelImage image;
    DrawPixelImage(c.picture, host::Scale::nearest, c.size, image);
    std::vector<uint8_t> shown;
    host::terminal::ExpandRows(image, shown);
    std::string stream;
    host::terminal::SixelEncoder(c.registers).Encode(image, c.cover, stream);
    const auto images = terminal_images::DecodeSixels(stream);
    ASSERT_EQ(images.size(), 1u);
    const terminal_images::SixelImage& decoded = images[0];
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors[0];
    ASSERT_EQ(decoded.width, c.cover.width);
    ASSERT_EQ(decoded.height, c.cover.height);
    int wrong = 0;
    for (int y = 0; y < c.cover.height && wrong < 5; ++y) {
      for (int x = 0; x < c.cover.width && wrong < 5; ++x) {
        const int reg = decoded.At(x, y);
        const bool inImage = x < c.size.width && y < c.size.height;
        bool right = reg >= 0 && decoded.percent.contains(reg);
        if (right && inImage && c.registers >= 256) {
          right = reg == shown[static_cast<std::size_t>(y * c.size.width + x)];
        } else if (right && !inImage) {
          right = decoded.percent.at(reg) == (std::array<int, 3>{0, 0, 0});
        }
        if (!right) {
          ADD_FAILURE() << "pixel " << x << "," << y << (inImage ? " in the image" : " in the padding") << ": register " << reg;
          ++wrong;
        }
      }
    }
  }
}

// Where the picture goes, in a terminal's pixels.
TEST(PlacePicture, FitsTheFourToThreePictureCentredInTheUsableArea) {
  using host::terminal::PixelArea;
  using host::terminal::PixelPlacement;
  struct Case {
    PixelArea area;
    int reservedRows;
    bool cellAligned;
    PixelPlacement expected;
  };
  const Case cases[] = {
      // 80 × 31 cells of 8 × 16: the last row kept free gives exactly 640 × 480 at the top left.
      {{80, 31, {8, 16}, {}}, 1, true, {{640, 480}, 0, 0, 0, 0, {640, 480}}},
      // Wide: bars left and right, the corner moved onto a cell, or kept exact in pixels; the
      // cells covered reach to the last one's edge.
      {{160, 50, {8, 16}, {}}, 1, true, {{1045, 784}, 14, 0, 0, 0, {1048, 784}}},
      {{160, 50, {8, 16}, {}}, 0, false, {{1067, 800}, 13, 0, 2, 0, {1070, 800}}},
      // Cells of 10 × 19 (mlterm's), 80 × 30 of them: 735 wide, 5 pixels short of a cell's edge.
      {{80, 30, {10, 19}, {}}, 1, true, {{735, 551}, 3, 0, 0, 0, {740, 551}}},
      // The terminal's largest sixel image caps it, still centred.
      {{160, 50, {8, 16}, Size{1000, 1000}}, 1, true, {{1000, 750}, 17, 1, 0, 0, {1000, 752}}},
      // ...and the cells covered too.
      {{160, 50, {8, 16}, Size{1001, 751}}, 1, true, {{1001, 751}, 17, 1, 0, 0, {1001, 751}}},
      // Too small to show anything.
      {{10, 1, {8, 16}, {}}, 1, true, {{0, 0}, 0, 0, 0, 0, {0, 0}}},
  };
  for (const Case& c : cases) {
    const PixelPlacement placement = host::terminal::PlacePicture(c.area, c.reservedRows, c.cellAligned);
    EXPECT_EQ(placement, c.expected) << c.area.columns << "x" << c.area.rows << ": " << placement.size.width << "x"
                                     << placement.size.height << " at " << placement.column << "," << placement.row << " +"
                                     << placement.xOffset << "," << placement.yOffset << " covering "
                                     << placement.covered.width << "x" << placement.covered.height;
  }
}

}  // namespace
