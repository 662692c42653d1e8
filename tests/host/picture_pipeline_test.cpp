// The picture pipeline: the scaler at any size, the colour stage through the one DAC table, and
// the text screen as indices giving the monitor's RGB picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/picture/text_font.h"
#include "machine/text_screen.h"
#include "machine/vga.h"

namespace {

using host::IndexedPicture;
using host::Rgb;
using host::RgbPicture;
using host::Size;

// Indices that differ from their neighbours' one and two places off in either direction, under
// 256 different colours.
IndexedPicture Pattern(Size size) {
  IndexedPicture picture;
  picture.width = size.width;
  picture.height = size.height;
  for (int y = 0; y < size.height; ++y) {
    // Row by row from the top left, so (x, y) is at y * width + x. The cast wraps the sum modulo
    // 256: (40, 0) holds 280 - 256 = 24.
    for (int x = 0; x < size.width; ++x) picture.indices.push_back(static_cast<uint8_t>(x * 7 + y * 13));
  }
  for (unsigned i = 0; i < 256; ++i) {
    // Red alone tells all 256 entries apart, so two pixels of equal colour have equal indices and
    // a comparison of colours cannot hide a wrong index.
    picture.palette[i] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37)};
  }
  return picture;
}

struct ScaleCase {
  const char* name;
  Size source, output;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class Nearest : public testing::TestWithParam<ScaleCase> {};

// Output pixel (x, y) shows source pixel (⌊(x + ½) × sw / ow⌋, ⌊(y + ½) × sh / oh⌋), worked out
// here in floating point rather than the scaler's integers.
TEST_P(Nearest, ShowsTheSourcePixelUnderEachOutputPixelsCentre) {
  const ScaleCase& c = GetParam();
  const IndexedPicture source = Pattern(c.source);
  const RgbPicture scaled = host::DrawRgbPicture(source, host::Scale::nearest, c.output);
  ASSERT_EQ(scaled.width, c.output.width);
  ASSERT_EQ(scaled.height, c.output.height);
  ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(c.output.width * c.output.height));
  for (int y = 0; y < c.output.height; ++y) {
    const auto sourceY = static_cast<int>((y + 0.5) * c.source.height / c.output.height);
    for (int x = 0; x < c.output.width; ++x) {
      const auto sourceX = static_cast<int>((x + 0.5) * c.source.width / c.output.width);
      const uint8_t index = source.indices[static_cast<std::size_t>(sourceY * c.source.width + sourceX)];
      ASSERT_EQ(scaled.pixels[static_cast<std::size_t>(y * c.output.width + x)], source.palette[index])
          << "at (" << x << ", " << y << ")";
    }
  }
}

// Whole factors, broken ones, and a reduction that skips source pixels. The last argument makes
// the case's name part of the test's name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Nearest,
    testing::Values(ScaleCase{"Same", {320, 200}, {320, 200}}, ScaleCase{"Doubled", {320, 200}, {640, 400}},
                    ScaleCase{"Screenshot", {320, 200}, {1600, 1200}},
                    ScaleCase{"TextScreenshot", {640, 400}, {1600, 1200}},
                    ScaleCase{"NoWholeFactor", {320, 200}, {1001, 701}},
                    ScaleCase{"WholeAcrossOnly", {320, 200}, {960, 250}},
                    ScaleCase{"Reduced", {640, 400}, {213, 97}}, ScaleCase{"OnePixel", {1, 1}, {3, 2}}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct PlacementCase {
  const char* name;
  Size source, output;
  host::Rect picture;  // where the 4:3 picture lands; black everywhere else
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class OnBlack : public testing::TestWithParam<PlacementCase> {};

// Inside the place, exactly the picture drawn at the place's size; around it, black to the edge.
TEST_P(OnBlack, KeepsTheMonitorsShapeCentredOnBlack) {
  const PlacementCase& c = GetParam();
  const IndexedPicture source = Pattern(c.source);
  const RgbPicture placed = host::DrawRgbPictureOnBlack(source, host::Scale::nearest, c.output);
  ASSERT_EQ(placed.width, c.output.width);
  ASSERT_EQ(placed.height, c.output.height);
  ASSERT_EQ(placed.pixels.size(), static_cast<std::size_t>(c.output.width * c.output.height));
  // The reference is the same source drawn at the place's own size, so this test checks the
  // placement and the bars and leaves the choice of source pixels to Nearest.
  const RgbPicture drawn = host::DrawRgbPicture(source, host::Scale::nearest, {c.picture.width, c.picture.height});
  int wrong = 0;
  for (int y = 0; y < c.output.height; ++y) {
    for (int x = 0; x < c.output.width; ++x) {
      const bool inside = x >= c.picture.x && x < c.picture.x + c.picture.width && y >= c.picture.y &&
                          y < c.picture.y + c.picture.height;
      const Rgb expected =
          inside ? drawn.pixels[static_cast<std::size_t>((y - c.picture.y) * c.picture.width + x - c.picture.x)] : Rgb{};
      // The && counts a pixel just when it differs and reports the first three; later ones still
      // add to the total checked at the end.
      if (placed.pixels[static_cast<std::size_t>(y * c.output.width + x)] != expected && ++wrong <= 3) {
        ADD_FAILURE() << "at (" << x << ", " << y << "), " << (inside ? "in the picture" : "in a bar");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The place follows from 4:3, not from the source's 8:5 grid. HD: 1080 × 4 / 3 = 1440 wide, (1920
// - 1440) / 2 = 240 from the left. Tall: 300 × 3 / 4 = 225 high, 188 above. OddBar has 3 columns
// over, 1 to the left and 2 to the right.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OnBlack,
    testing::Values(PlacementCase{"FourByThree", {320, 200}, {1600, 1200}, {0, 0, 1600, 1200}},
                    PlacementCase{"HD", {320, 200}, {1920, 1080}, {240, 0, 1440, 1080}},
                    PlacementCase{"UltraHD", {320, 200}, {3840, 2160}, {480, 0, 2880, 2160}},
                    PlacementCase{"TextScreenWide", {640, 400}, {1000, 600}, {100, 0, 800, 600}},
                    PlacementCase{"Square", {320, 200}, {1000, 1000}, {0, 125, 1000, 750}},
                    PlacementCase{"Tall", {320, 200}, {300, 601}, {0, 188, 300, 225}},
                    PlacementCase{"OddBar", {320, 200}, {643, 480}, {1, 0, 640, 480}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(Scaler, AnEmptyPictureOrSizeIsAHostError) {
  const IndexedPicture source = Pattern({320, 200});
  EXPECT_THROW(host::DrawRgbPicture(IndexedPicture{}, host::Scale::nearest, {640, 400}), host::HostError);
  EXPECT_THROW(host::DrawRgbPicture(source, host::Scale::nearest, {0, 400}), host::HostError);
  EXPECT_THROW(host::DrawRgbPictureOnBlack(source, host::Scale::nearest, {0, 400}), host::HostError);
  IndexedPicture wrongSize = source;
  // Width and height still promise 64,000 indices, but 63,999 are there.
  wrongSize.indices.pop_back();
  EXPECT_THROW(host::DrawRgbPicture(wrongSize, host::Scale::nearest, {320, 200}), host::HostError);
}

// The colour stage: every 6-bit DAC level to the nearest 8-bit value, (v × 255 + 31) / 63.
TEST(ColourStage, TakesEachDacLevelThroughTheOneTable) {
  machine::Vga vga;
  vga.SetMode(0x13);
  // Set once: the DAC moves to the next entry after three data writes, red, green, blue, so the
  // loop's 192 writes fill entries 0 to 63 in order.
  vga.WriteDacIndex(0);
  for (unsigned level = 0; level < 64; ++level) {
    vga.WriteDacData(static_cast<uint8_t>(level));
    vga.WriteDacData(static_cast<uint8_t>(63 - level));
    vga.WriteDacData(static_cast<uint8_t>(level / 2));
  }
  // Pixel i of the top row shows DAC entry i. At the picture's own 320 × 200 nothing is scaled, so
  // rgb.pixels[level] below is that entry's colour.
  for (std::size_t i = 0; i < 64; ++i) vga.Pixels()[i] = static_cast<uint8_t>(i);
  const RgbPicture rgb = host::DrawRgbPicture(host::TakePicture(vga, false), host::Scale::nearest, {320, 200});
  // Adding 31, just under half of 63, before the truncating division rounds to nearest: level 32
  // gives (8160 + 31) / 63 = 130, where 8160 / 63 is 129.52.
  const auto eightBit = [](unsigned level) { return static_cast<uint8_t>((level * 255 + 31) / 63); };
  for (unsigned level = 0; level < 64; ++level) {
    EXPECT_EQ(rgb.pixels[level], (Rgb{eightBit(level), eightBit(63 - level), eightBit(level / 2)})) << "level " << level;
  }
  EXPECT_EQ(rgb.pixels[0].red, 0);
  EXPECT_EQ(rgb.pixels[63].red, 255);
}

// The 16 text colours as a VGA shows them, in 8 bits.
constexpr std::array<Rgb, 16> textColours = {{
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},     {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// The text screen drawn straight to RGB, cell by cell, glyph bit by glyph bit.
std::vector<Rgb> RgbTextScreen(const machine::TextScreen& text, bool cursorVisible) {
  std::vector<Rgb> pixels(640 * 400);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      const bool cursor = cursorVisible && row == text.CursorRow() && column == text.CursorColumn();
      for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 8; ++x) {
          const bool ink = (cursor && (line == 13 || line == 14)) || ((host::textFont[cell.character][static_cast<std::size_t>(line)] >> (7 - x)) & 1);
          // Ink takes the attribute's low four bits and the ground its high four, so bit 7 picks a
          // bright background, not blinking: 0x1E is yellow, 14, on blue, 1.
          pixels[static_cast<std::size_t>((row * 16 + line) * 640 + column * 8 + x)] =
              textColours[ink ? cell.attribute & 0x0F : cell.attribute >> 4];
        }
      }
    }
  }
  return pixels;
}

TEST(IndexedTextScreen, InItsColoursIsTheTextScreenDrawnInRgb) {
  machine::TextScreen text;
  text.Clear();
  // These are 1,999 writes for 2,000 cells, one short of a full screen. 7 is odd, so 256 writes in
  // a row pass through all 256 attributes.
  for (int i = 0; i < 80 * 25 - 1; ++i) {  // every character under every attribute
    // Carriage return, line feed, bell and backspace go in as x: a PC's teletype output acts on
    // them instead of drawing them, which would upset the one cell per write.
    text.Write(std::string(1, static_cast<char>(i % 256 == '\r' || i % 256 == '\n' || i % 256 == 7 || i % 256 == 8 ? 'x' : i % 256)),
               static_cast<uint8_t>(i * 7));
  }
  for (const bool cursorVisible : {false, true}) {
    SCOPED_TRACE(cursorVisible ? "cursor shown" : "cursor hidden");
    IndexedPicture indexed;
    host::TakeTextPicture(text, cursorVisible, indexed);
    const RgbPicture rgb = host::DrawRgbPicture(indexed, host::Scale::nearest, {640, 400});
    EXPECT_EQ(rgb.pixels, RgbTextScreen(text, cursorVisible));
  }
}

}  // namespace
