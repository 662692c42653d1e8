// The pipeline's scaler: each scale reached by its name, drawing an indexed picture as its own
// scaler draws the picture's colours (mode 13h double-scanned, the text screen not), and the same
// picture in every pixel format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/picture/crt_scale.h"
#include "host/picture/scaler.h"
#include "host/picture/sharp_scale.h"
#include "machine/text_screen.h"

namespace {

using host::Scale;
using host::IndexedPicture;
using host::Rgb;
using host::RgbPicture;
using host::Size;

// Mode 13h: lit points of many colours on black, and a band of hard edges.
IndexedPicture Graphics() {
  IndexedPicture picture{host::graphicsWidth, host::graphicsHeight, {}, {}};
  picture.indices.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
  for (int i = 1; i < 256; ++i) {
    // The loop starts at 1, so entry 0 stays black, the ground the points sit on. Green wraps
    // modulo 256: entry 100 has 300 - 256 = 44.
    picture.palette[static_cast<std::size_t>(i)] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                                       static_cast<uint8_t>(255 - i)};
    // Point i lands on row i * 37 % 200, column i * 61 % 320: point 1 at row 37, column 61. 61 and
    // 320 share no factor, so the 255 points stand in different columns and none overwrites
    // another.
    picture.indices[static_cast<std::size_t>((i * 37 % 200) * 320 + i * 61 % 320)] = static_cast<uint8_t>(i);
  }
  for (int y = 150; y < 170; ++y) {
    // Stripes five pixels wide, columns 0 to 4 in index 0 and 5 to 9 in index 255, drawn last and
    // so replacing any point that fell on these rows.
    for (int x = 0; x < 320; ++x) picture.indices[static_cast<std::size_t>(y * 320 + x)] = (x / 5) % 2 != 0 ? 255 : 0;
  }
  return picture;
}

IndexedPicture Text() {
  machine::TextScreen screen;
  screen.Clear();
  screen.Write("C:\\>intro\r\n");
  screen.Write(" yellow on blue ", 0x1E);
  IndexedPicture picture;
  host::TakeTextPicture(screen, true, picture);
  return picture;
}

// Looks up the colour behind each index and keeps the size, giving the sharp and CRT scalers the
// RGB picture they take.
RgbPicture OwnColours(const IndexedPicture& picture) {
  RgbPicture rgb{picture.width, picture.height, {}};
  for (const uint8_t index : picture.indices) rgb.pixels.push_back(picture.palette[index]);
  return rgb;
}

struct FilterCase {
  const char* name;
  Scale scale;
  bool text;
  Size size;
};

class PictureScaler : public testing::TestWithParam<FilterCase> {
 protected:
  IndexedPicture Source() const { return GetParam().text ? Text() : Graphics(); }
};

// The pipeline's scale is its scaler's, with the scan lines the picture's mode has.
TEST_P(PictureScaler, DrawsAsTheFiltersOwnScaler) {
  const FilterCase& c = GetParam();
  const IndexedPicture source = Source();
  RgbPicture expected;
  switch (c.scale) {
    case Scale::nearest:
      // The one-call function is the reference here, so this case checks that it and a
      // PictureScaler object agree.
      expected = host::DrawRgbPicture(source, Scale::nearest, c.size);
      break;
    case Scale::sharp:
      host::SharpScaler().Scale(OwnColours(source), c.size.width, c.size.height, expected);
      break;
    case Scale::crt:
      // The monitor scans each of mode 13h's 200 lines twice, 400 scan lines in all; the text
      // screen has 400 lines of its own.
      host::CrtScaler().Scale(OwnColours(source), c.text ? host::ScanLines::single : host::ScanLines::doubled,
                              c.size.width, c.size.height, expected);
      break;
  }
  host::PictureScaler scaler(c.scale);
  RgbPicture drawn;
  scaler.Draw(source, c.size, drawn);
  ASSERT_EQ(drawn.width, c.size.width);
  ASSERT_EQ(drawn.height, c.size.height);
  EXPECT_TRUE(drawn.pixels == expected.pixels);
}

// A texture's 0x00RRGGBB words in padded rows: the same picture, the padding untouched.
TEST_P(PictureScaler, DrawsTextureWordsAsItDrawsRgb) {
  const FilterCase& c = GetParam();
  const IndexedPicture source = Source();
  host::PictureScaler scaler(c.scale);
  RgbPicture rgb;
  scaler.Draw(source, c.size, rgb);
  // Three spare words end each row: rows of 1000 pixels start 1003 words, or 4012 bytes, apart.
  // Draw takes the pitch in bytes, hence the sizeof below.
  const auto pitch = static_cast<std::size_t>(c.size.width) + 3;
  // The filler's top byte is not zero and a drawn word's is, so a pixel left undrawn shows up as
  // surely as padding written over.
  std::vector<uint32_t> words(pitch * static_cast<std::size_t>(c.size.height), 0xDEADBEEF);
  scaler.Draw<uint32_t>(source, c.size, std::as_writable_bytes(std::span(words)), pitch * sizeof(uint32_t));
  int wrong = 0;
  for (int y = 0; y < c.size.height; ++y) {
    for (int x = 0; x < c.size.width + 3; ++x) {
      const uint32_t word = words[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
      if (x >= c.size.width) {
        wrong += word != 0xDEADBEEF ? 1 : 0;
        continue;
      }
      const Rgb p = rgb.pixels[static_cast<std::size_t>(y * c.size.width + x)];
      // Red is in bits 16 to 23 and the top byte must be 0: the stripes' colour (255, 253, 0) is
      // 0x00FFFD00.
      wrong += word != (uint32_t{p.red} << 16 | uint32_t{p.green} << 8 | p.blue) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Both tests above run on these. For mode 13h, 1600 × 1200 is 5 across and 6 down, while 1280 ×
// 960 is 4 across but 4.8 down, so rows have to be blended; the text screen's factors are half of
// these.
INSTANTIATE_TEST_SUITE_P(
    Scales, PictureScaler,
    testing::Values(FilterCase{"NearestGraphics", Scale::nearest, false, {1000, 750}},
                    FilterCase{"SharpGraphicsWindow", Scale::sharp, false, {1280, 960}},
                    FilterCase{"SharpGraphicsWholeMultiple", Scale::sharp, false, {1600, 1200}},
                    FilterCase{"SharpText", Scale::sharp, true, {1600, 1200}},
                    FilterCase{"SharpTextWholeColumns", Scale::sharp, true, {1280, 960}},
                    FilterCase{"SharpGraphicsFourK", Scale::sharp, false, {2880, 2160}},
                    // At the picture's own width, as the window's texture: the blended rows made
                    // from the lines beside them, and where a row has no line of its own (1.5 ×).
                    FilterCase{"SharpGraphicsWindowTexture", Scale::sharp, false, {320, 960}},
                    FilterCase{"SharpTextWindowTexture", Scale::sharp, true, {640, 960}},
                    FilterCase{"SharpGraphicsRowsAndAHalf", Scale::sharp, false, {320, 300}},
                    FilterCase{"CrtGraphics", Scale::crt, false, {1440, 1080}},
                    FilterCase{"CrtText", Scale::crt, true, {960, 720}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(Scales, AreNamedAsTheCommandLineNamesThem) {
  for (const Scale scale : {Scale::nearest, Scale::sharp, Scale::crt}) {
    EXPECT_EQ(host::ScaleNamed(host::ScaleName(scale)), scale);
  }
  // Matching is exact, case included, and a name that fits no scale gives nullopt, not an
  // exception.
  EXPECT_EQ(host::ScaleNamed("blur"), std::nullopt);
  EXPECT_EQ(host::ScaleNamed("Sharp"), std::nullopt);
  EXPECT_EQ(host::ScaleNamed(""), std::nullopt);
}

// What a nearest-neighbour scaler elsewhere (the GPU, ffmpeg) may draw in a scale's place.
TEST(Scales, DrawAsNearestOnlyWherePixelForPixelTheSame) {
  EXPECT_TRUE(host::DrawsAsNearest(Scale::nearest, {320, 200}, {1000, 750}));
  // Sharp equals nearest where both factors are whole, here 5 and 6. One broken factor is enough
  // to lose that: 2.5 across for the text screen at 1600 × 1200, or 4.8 down for mode 13h at 1280
  // × 960.
  EXPECT_TRUE(host::DrawsAsNearest(Scale::sharp, {320, 200}, {1600, 1200}));
  EXPECT_TRUE(host::DrawsAsNearest(Scale::sharp, {640, 400}, {1280, 800}));
  EXPECT_FALSE(host::DrawsAsNearest(Scale::sharp, {640, 400}, {1600, 1200}));
  EXPECT_FALSE(host::DrawsAsNearest(Scale::sharp, {320, 200}, {1280, 960}));
  EXPECT_FALSE(host::DrawsAsNearest(Scale::crt, {320, 200}, {640, 400}));
}

// What a window hands its nearest-neighbour stretch: along an axis where the scale is nearest's,
// the picture's own length; and sharp stretched back from it is sharp drawn at the size.
struct StretchCase {
  const char* name;
  Scale scale;
  bool text;
  // size is the final output; drawn is what StretchedDrawSize must answer, the size to draw at
  // before the nearest-neighbour stretch.
  Size size, drawn;
};

class StretchedDrawSizes : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchedDrawSizes, StretchedBackItIsThePictureAtTheSize) {
  const StretchCase& c = GetParam();
  const IndexedPicture picture = c.text ? Text() : Graphics();
  ASSERT_EQ(host::StretchedDrawSize(c.scale, {picture.width, picture.height}, c.size), c.drawn);
  // CRT leaves here as well: its drawn size is the output size, so there is nothing to stretch.
  if (c.scale != Scale::sharp) return;  // nearest's stretch is the output's own
  const RgbPicture drawn = host::DrawRgbPicture(picture, c.scale, c.drawn);
  const RgbPicture expected = host::DrawRgbPicture(picture, c.scale, c.size);
  // For sharp an axis is drawn at the picture's length where the factor is whole, and otherwise at
  // the output's, giving 1, so both divisions are exact. SharpWholeColumns has 1280 / 320 = 4
  // across and 960 / 960 = 1 down.
  const int across = c.size.width / c.drawn.width, down = c.size.height / c.drawn.height;
  int differ = 0;
  for (int y = 0; y < c.size.height; ++y) {
    for (int x = 0; x < c.size.width; ++x) {
      // Integer division does the stretch: with 4 across, output columns 0 to 3 read drawn column
      // 0, and 4 to 7 read column 1.
      const Rgb a = drawn.pixels[static_cast<std::size_t>((y / down) * c.drawn.width + x / across)];
      const Rgb b = expected.pixels[static_cast<std::size_t>(y * c.size.width + x)];
      differ += a.red != b.red || a.green != b.green || a.blue != b.blue;
    }
  }
  EXPECT_EQ(differ, 0);
}

// SharpWholeRows has 1067 / 320, not whole, and 800 / 200 = 4, so the width stays the output's and
// the height drops to 200. CrtText is a whole 2 both ways and is still drawn at full size.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchedDrawSizes,
    ::testing::Values(StretchCase{"Nearest", Scale::nearest, false, {1000, 750}, {320, 200}},
                      StretchCase{"SharpWholeColumns", Scale::sharp, false, {1280, 960}, {320, 960}},
                      StretchCase{"SharpWholeColumnsSmall", Scale::sharp, false, {640, 480}, {320, 480}},
                      StretchCase{"SharpWholeRows", Scale::sharp, false, {1067, 800}, {1067, 200}},
                      StretchCase{"SharpWholeBoth", Scale::sharp, false, {1600, 1200}, {320, 200}},
                      StretchCase{"SharpNeither", Scale::sharp, false, {1000, 750}, {1000, 750}},
                      StretchCase{"SharpTextWholeColumns", Scale::sharp, true, {1280, 960}, {640, 960}},
                      StretchCase{"SharpTextNeither", Scale::sharp, true, {960, 720}, {960, 720}},
                      StretchCase{"Crt", Scale::crt, false, {1280, 960}, {1280, 960}},
                      StretchCase{"CrtText", Scale::crt, true, {1280, 800}, {1280, 800}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(PictureScalerErrors, AnEmptyPictureOrSizeOrTooSmallOutputIsAHostError) {
  for (const Scale scale : {Scale::nearest, Scale::sharp, Scale::crt}) {
    host::PictureScaler scaler(scale);
    RgbPicture out;
    EXPECT_THROW(scaler.Draw(IndexedPicture{}, {640, 480}, out), host::HostError) << host::ScaleName(scale);
    EXPECT_THROW(scaler.Draw(Graphics(), {0, 480}, out), host::HostError) << host::ScaleName(scale);
    // One row short of 640 × 480. The throw has to come before that last row is written, which
    // would run past the vector's end.
    std::vector<uint32_t> small(640 * 479);
    EXPECT_THROW(scaler.Draw<uint32_t>(Graphics(), {640, 480}, std::as_writable_bytes(std::span(small)), 640 * 4),
                 host::HostError)
        << host::ScaleName(scale);
  }
}

}  // namespace
