// The text screen as the monitor shows it: glyphs from the font, the 16 colours, the cursor.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "machine/text_screen.h"
#include "machine/vga.h"

namespace host {
void PrintTo(const Rgb& colour, std::ostream* out) {
  *out << '(' << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ')';
}
}  // namespace host

namespace {

using host::Rgb;
using Bitmap = std::array<uint8_t, 16>;  // a cell, one byte a scan line, bit 7 the leftmost pixel

constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, yellow{255, 255, 85}, red{170, 0, 0};

class TextScreenPicture : public ::testing::Test {
 protected:
  TextScreenPicture() { screen.Clear(); }

  // Moves the cursor to (row, column) by teletype output, as the console does.
  void MoveTo(int row, int column) {
    screen.Write("\r");
    for (int i = screen.CursorRow(); i < row; ++i) screen.Write("\n");
    screen.Write(std::string(static_cast<std::size_t>(column), ' '));
  }

  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    MoveTo(row, column);
    screen.Write(std::string(1, static_cast<char>(character)), attribute);
  }

  // The text screen as the pipeline draws it: indices, then their colours at the same size.
  void Render(bool cursorVisible) {
    host::IndexedPicture indexed;
    host::TakeTextPicture(screen, cursorVisible, indexed);
    picture = host::DrawRgbPicture(indexed, host::Scale::nearest, {indexed.width, indexed.height});
  }

  Rgb Pixel(int x, int y) const { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; }

  // The 8 × 16 pixels of one cell: a bit where the pixel has `ink`.
  Bitmap CellBitmap(int row, int column, Rgb ink) const {
    Bitmap bitmap{};
    for (int line = 0; line < 16; ++line) {
      for (int x = 0; x < 8; ++x) {
        if (Pixel(column * 8 + x, row * 16 + line) == ink) bitmap[static_cast<std::size_t>(line)] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
    return bitmap;
  }

  machine::TextScreen screen;
  host::RgbPicture picture;
};

struct GlyphCase {
  const char* name;
  uint8_t code;
  Bitmap bitmap;  // the VGA's glyph
};

const GlyphCase glyphCases[] = {
    {"LetterA", 'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
    {"GraveAccent", 0x60, {0x30, 0x30, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    // ┼: its arms reach every edge of the cell, so box lines join their neighbours
    {"BoxCross", 0xC5, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0xFF, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
    {"DoubleBoxCorner", 0xC9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
    {"SharpS", 0xE1, {0x00, 0x00, 0x3C, 0x66, 0x66, 0x66, 0x6C, 0x66, 0x66, 0x66, 0x66, 0xEC, 0x00, 0x00, 0x00, 0x00}},
    {"FullBlock", 0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Nul", 0x00, {}},
};

class GlyphPlacement : public TextScreenPicture, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphPlacement, LandsInItsCellInTheForegroundOnTheBackground) {
  const GlyphCase& glyph = GetParam();
  Put(7, 33, glyph.code, 0x1E);  // yellow on blue
  Render(false);

  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  EXPECT_EQ(CellBitmap(7, 33, yellow), glyph.bitmap);
  Bitmap inverse{};
  for (std::size_t line = 0; line < 16; ++line) inverse[line] = static_cast<uint8_t>(~glyph.bitmap[line]);
  EXPECT_EQ(CellBitmap(7, 33, blue), inverse);
  // The neighbouring cells keep the blank screen's black.
  Bitmap allInk;
  allInk.fill(0xFF);
  for (const auto& [row, column] : {std::pair{6, 33}, {8, 33}, {7, 32}, {7, 34}}) {
    EXPECT_EQ(CellBitmap(row, column, black), allInk) << row << ", " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Font, GlyphPlacement, ::testing::ValuesIn(glyphCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The 16 colours a VGA shows in text mode: the BIOS's DAC levels 0, 21, 42 and 63 (0, 85, 170,
// 255 in 8 bits), with brown's green at 21, not 42.
const Rgb textColours[16] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},   {85, 85, 255}, {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

TEST_F(TextScreenPicture, AttributeLowNibbleIsTheForegroundHighNibbleTheBackground) {
  for (uint8_t colour = 0; colour < 16; ++colour) {
    MoveTo(colour, 0);
    screen.Write("\xDB", colour);                                    // full block: all foreground
    screen.Write(" ", static_cast<uint8_t>(colour << 4));             // space: all background
    screen.Write("\xDB", static_cast<uint8_t>(colour << 4 | 0x0F));  // the glyph covers it
  }
  Render(false);
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE("colour " + std::to_string(colour));
    const int y = colour * 16 + 9;
    EXPECT_EQ(Pixel(3, y), textColours[colour]);
    EXPECT_EQ(Pixel(8 + 5, y), textColours[colour]);  // bit 7 set from 8 on: a bright background
    EXPECT_EQ(Pixel(16 + 2, y), textColours[15]);
  }
}

TEST_F(TextScreenPicture, CursorIsAnUnderlineInScanLines13And14OfItsCell) {
  Put(4, 10, 'A', 0x4E);  // yellow on red
  MoveTo(4, 10);
  ASSERT_EQ(screen.CursorRow(), 4);
  ASSERT_EQ(screen.CursorColumn(), 10);

  Render(false);
  const Bitmap hidden = CellBitmap(4, 10, yellow);
  const std::vector<Rgb> withoutCursor = picture.pixels;
  Render(true);
  Bitmap expected = hidden;
  expected[host::cursorFirstScanLine] = 0xFF;
  expected[host::cursorLastScanLine] = 0xFF;
  EXPECT_EQ(host::cursorFirstScanLine, 13);
  EXPECT_EQ(host::cursorLastScanLine, 14);
  EXPECT_EQ(CellBitmap(4, 10, yellow), expected);
  EXPECT_EQ(Pixel(10 * 8, 4 * 16 + 15), red);  // the cell's last scan line stays background

  // Nothing outside the cursor's cell changes.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) changed += picture.pixels[i] != withoutCursor[i];
  EXPECT_EQ(changed, 16u);  // the A is blank in both lines: all 2 × 8 pixels turn yellow
}

TEST(TakenPicture, TextModeGivesTheTextScreenAndGraphicsModeThePixels) {
  machine::Vga vga;
  vga.SetMode(0x03);
  vga.Text().Write("A", 0x07);
  host::IndexedPicture picture = host::TakePicture(vga, false);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 400);
  EXPECT_EQ(picture.indices[2 * 640 + 3], 7);  // the top of the A's apex
  EXPECT_EQ(picture.palette[7], (Rgb{170, 170, 170}));

  vga.SetMode(0x13);
  vga.Pixels()[321] = 9;
  picture = host::TakePicture(vga, false);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  EXPECT_EQ(picture.indices[321], 9);
}

}  // namespace
