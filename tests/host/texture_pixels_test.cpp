// The picture to the window's texture: 6-bit components through the shared table into 0x00RRGGBB words.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/window/texture_pixels.h"
#include "host/host_error.h"
#include "machine/vga.h"

namespace {

// Checks how a VGA picture becomes 32-bit texture words. Each test sets up DAC entries and pixel
// indices on the fixture's `vga`, takes an indexed picture from it, packs that into a byte buffer
// with a given pitch and reads words back. One test compares the result with the RGB drawing path,
// and the last expects a HostError when the buffer or pitch is too small.
void SetDacEntry(machine::Vga& vga, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  vga.WriteDacIndex(index);
  vga.WriteDacData(red);
  vga.WriteDacData(green);
  vga.WriteDacData(blue);
}

// Rows lie `pitch` bytes apart, padding included, and a pixel takes 4 bytes: with a pitch of 1344,
// pixel (0, 1) starts at byte 1344. memcpy reads the word without casting the byte pointer.
uint32_t WordAt(const std::vector<std::byte>& texture, std::size_t pitch, int x, int y) {
  uint32_t word = 0;
  std::memcpy(&word, texture.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4, 4);
  return word;
}

class DacToTexture : public ::testing::Test {
 protected:
  DacToTexture() { vga.SetMode(0x13); }
  machine::Vga vga;
};

TEST_F(DacToTexture, EachPixelIsItsDacEntryScaledByTheSixToEightBitTable) {
  SetDacEntry(vga, 0, 0, 0, 0);
  SetDacEntry(vga, 7, 63, 31, 1);   // 255, 125, 4
  SetDacEntry(vga, 200, 32, 0, 63);  // 130, 0, 255
  SetDacEntry(vga, 255, 63, 63, 63);
  vga.Pixels()[0] = 7;
  vga.Pixels()[319] = 200;       // the end of the top row
  vga.Pixels()[320] = 255;       // the start of the second
  vga.Pixels()[63999] = 7;       // bottom right

  constexpr std::size_t pitch = 320 * 4 + 64;  // rows padded, as a locked texture's may be
  // The 0xEE fill shows up any byte the packing leaves unwritten or wrongly touches; the padding
  // of the first row is bytes 1280 to 1343.
  std::vector<std::byte> texture(pitch * 200, std::byte{0xEE});
  host::PackTexturePixels(host::TakePicture(vga, false), texture, pitch);

  EXPECT_EQ(WordAt(texture, pitch, 0, 0), 0x00FF7D04u);
  EXPECT_EQ(WordAt(texture, pitch, 319, 0), 0x008200FFu);
  EXPECT_EQ(WordAt(texture, pitch, 0, 1), 0x00FFFFFFu);
  EXPECT_EQ(WordAt(texture, pitch, 1, 0), 0x00000000u);
  EXPECT_EQ(WordAt(texture, pitch, 319, 199), 0x00FF7D04u);
  EXPECT_EQ(texture[320 * 4], std::byte{0xEE}) << "the row padding is left alone";
  EXPECT_EQ(texture[pitch - 1], std::byte{0xEE});
}

TEST_F(DacToTexture, FollowsTheDacAtTheMomentOfTheConversion) {
  vga.Pixels()[5] = 255;
  SetDacEntry(vga, 255, 63, 63, 63);
  std::vector<std::byte> texture(320 * 4 * 200);
  host::PackTexturePixels(host::TakePicture(vga, false), texture, 320 * 4);
  EXPECT_EQ(WordAt(texture, 320 * 4, 5, 0), 0x00FFFFFFu);

  // Only the palette entry changes, the pixel keeps index 255. The picture has to be taken again
  // to see it: 62 of 63 becomes 251, 0xFB.
  SetDacEntry(vga, 255, 62, 62, 62);  // the fade's second step: the whole screen one level darker
  host::PackTexturePixels(host::TakePicture(vga, false), texture, 320 * 4);
  EXPECT_EQ(WordAt(texture, 320 * 4, 5, 0), 0x00FBFBFBu);
}

// Both colour formats of the pipeline agree: texture words and RGB bytes.
TEST_F(DacToTexture, GivesTheRgbPictureWordForWord) {
  // Every component stays within 0-63, and red with green differs for each index, so a mixed-up
  // index gives another colour. Entry 255 is 63, 63, 59.
  for (int i = 0; i < 256; ++i) {
    SetDacEntry(vga, static_cast<uint8_t>(i), static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4),
                static_cast<uint8_t>(i * 5 % 64));
  }
  for (std::size_t i = 0; i < machine::pixelCount; ++i) vga.Pixels()[i] = static_cast<uint8_t>(i * 31 / 7);
  vga.Text().Write("text, and the cursor after it");
  for (const uint8_t mode : std::initializer_list<uint8_t>{0x13, 0x03}) {
    SCOPED_TRACE(mode == 0x13 ? "graphics" : "text");
    // The fixture has already set mode 0x13, and the pixels above were stored in it.
    if (mode == 0x03) vga.SetMode(mode);
    const host::IndexedPicture picture = host::TakePicture(vga, true);
    const auto width = static_cast<std::size_t>(picture.width), height = static_cast<std::size_t>(picture.height);
    std::vector<std::byte> texture(width * 4 * height);
    host::PackTexturePixels(picture, texture, width * 4);
    // Drawn at its own size, the picture has one RGB pixel per texture word in the same order, so
    // index i matches byte i * 4.
    const host::RgbPicture rgb = host::DrawRgbPicture(picture, host::Scale::nearest, {picture.width, picture.height});
    std::vector<std::byte> expected(texture.size());
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i) {
      const uint32_t word = host::TexturePixel(rgb.pixels[i]);
      std::memcpy(expected.data() + i * 4, &word, 4);
    }
    EXPECT_EQ(texture, expected);
  }
}

TEST_F(DacToTexture, ATooSmallTextureIsAHostError) {
  const host::IndexedPicture graphics = host::TakePicture(vga, false);
  // One row short: 254720 bytes where 200 rows of 1280 need 256000.
  std::vector<std::byte> texture(320 * 4 * 199);
  EXPECT_THROW(host::PackTexturePixels(graphics, texture, 320 * 4), host::HostError);
  // A pitch of 1276 bytes cannot hold a row of 320 words, which takes 1280.
  EXPECT_THROW(host::PackTexturePixels(graphics, texture, 319 * 4), host::HostError);
  vga.SetMode(0x03);
  EXPECT_THROW(host::PackTexturePixels(host::TakePicture(vga, false), texture, 640 * 4), host::HostError);
}

}  // namespace
