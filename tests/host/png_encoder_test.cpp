// The PNG encoder: RGB as libpng's simplified writer makes it, byte for byte (the screenshots'
// files), indexed pictures read back as stored, and malformed images refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "host/host_error.h"
#include "host/png/png_encoder.h"

namespace {

// A picture with flat stretches and noise, so that filters and compression both have work.
std::vector<uint8_t> RgbBytes(int width, int height) {
  std::vector<uint8_t> bytes;
  // The fixed seed makes the picture the same on every run, so a failure can be repeated.
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The generator steps at flat pixels too, and its unsigned arithmetic wraps modulo 2^32 by
      // definition.
      noise = noise * 1103515245u + 12345u;
      // Cells of 40 by 30 pixels alternate like a chessboard: (39, 0) is flat, (40, 0) is noise,
      // and (40, 30) is flat again since 1 + 1 is even.
      const bool flat = (x / 40 + y / 30) % 2 == 0;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      bytes.push_back(flat ? 20 : static_cast<uint8_t>(noise >> 24));
      // Only the low eight bits are kept, so in a picture 400 wide the ramp starts again from 0 at
      // x = 256.
      bytes.push_back(static_cast<uint8_t>(x));
      bytes.push_back(static_cast<uint8_t>(y));
    }
  }
  return bytes;
}

TEST(PngEncoder, CompactRgbIsWhatLibpngsSimplifiedWriterWrites) {
  constexpr int width = 400, height = 300;
  const std::vector<uint8_t> pixels = RgbBytes(width, height);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer given, libpng only works out the size; the second call writes into a vector of
  // that size. A row stride of 0 means rows packed without padding, as RgbBytes lays them out.
  ASSERT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0) << image.message;
  std::vector<uint8_t> simplified(size);
  ASSERT_NE(png_image_write_to_memory(&image, simplified.data(), &size, 0, pixels.data(), 0, nullptr), 0);
  simplified.resize(size);

  // Whole files are compared, so a different filter or compression choice fails here even if the
  // pixels would read back the same.
  EXPECT_EQ(host::EncodePng(host::PngImage{width, height, pixels, {}}, host::compactPng), simplified);
}

TEST(PngEncoder, IndexedReadsBackAsStoredWithItsPalette) {
  constexpr int width = 320, height = 200;
  std::vector<uint8_t> indices(width * height);
  // 251 does not divide the width, so rows start at different indices: row 1 starts at 320 - 251 =
  // 69. Entries 251 to 255 are used by no pixel, yet must survive in the palette.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 251);
  std::vector<host::Rgb> palette(256);
  for (unsigned i = 0; i < 256; ++i) palette[i] = host::Rgb{static_cast<uint8_t>(i), 3, static_cast<uint8_t>(255 - i)};

  for (const host::PngSettings& settings : {host::fastPng, host::compactPng}) {
    const std::vector<uint8_t> png = host::EncodePng(host::PngImage{width, height, indices, palette}, settings);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.colormap_entries, 256u);
    // The format is set between the two read calls: the first fills in the header's fields, and
    // the second converts to what is asked for here, indices plus an RGB palette instead of
    // expanded colours.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<uint8_t> readIndices(indices.size());
    std::vector<host::Rgb> readPalette(256);
    ASSERT_NE(png_image_finish_read(&image, nullptr, readIndices.data(), 0, readPalette.data()), 0) << image.message;
    EXPECT_EQ(readIndices, indices);
    EXPECT_EQ(readPalette, palette);
  }
}

// Every fixed row filter and the still picture's settings give back the very pixels.
TEST(PngEncoder, RgbReadsBackAsStoredWithEachFilter) {
  constexpr int width = 301, height = 97;  // an odd width: the filters' edges at the row's end
  const std::vector<uint8_t> pixels = RgbBytes(width, height);
  using Filter = host::PngSettings::Filter;
  for (const Filter filter : {Filter::adaptive, Filter::none, Filter::sub, Filter::up, Filter::paeth}) {
    host::PngSettings settings = host::picturePng;
    settings.filter = filter;
    for (const host::PngSettings& tried : {settings, host::picturePng}) {
      const std::vector<uint8_t> png = host::EncodePng(host::PngImage{width, height, pixels, {}}, tried);
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
      // These are assertions because the buffer below is sized from the original pixels, 301 * 97
      // * 3 = 87,591 bytes; a larger picture would be written past its end.
      ASSERT_EQ(image.width, static_cast<unsigned>(width));
      ASSERT_EQ(image.height, static_cast<unsigned>(height));
      image.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> read(pixels.size());
      ASSERT_NE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr), 0) << image.message;
      EXPECT_EQ(read, pixels) << "filter " << static_cast<int>(filter);
    }
  }
}

TEST(PngEncoder, ReusesTheCallersBufferAndClearsItFirst) {
  const std::vector<uint8_t> pixels = RgbBytes(16, 8);
  // The buffer starts far larger than the 16 * 8 * 3 = 384 bytes of raw pixels and full of 0xAA,
  // so leftovers in front of or behind the new file would break the equality below.
  std::vector<uint8_t> out(100000, 0xAA);
  host::EncodePng(host::PngImage{16, 8, pixels, {}}, host::fastPng, out);
  EXPECT_EQ(out, host::EncodePng(host::PngImage{16, 8, pixels, {}}, host::fastPng));
}

struct MalformedCase {
  // The name becomes the test's suffix, so it must be made of characters GoogleTest accepts there.
  const char* name;
  int width, height;
  std::size_t bytes, paletteEntries;
};

class MalformedPng : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPng, IsAHostError) {
  const MalformedCase& c = GetParam();
  // The contents are all zero, since only the lengths and dimensions are under test.
  const std::vector<uint8_t> pixels(c.bytes);
  const std::vector<host::Rgb> palette(c.paletteEntries);
  EXPECT_THROW(host::EncodePng(host::PngImage{c.width, c.height, pixels, palette}, host::fastPng), host::HostError);
}

// Each case breaks one rule and keeps the others: RGB at 4 x 4 needs 48 bytes and gets 47, indexed
// needs 16 and gets 17, no rows comes with a matching zero bytes, and 257 colours are more than a
// one-byte index can reach.
INSTANTIATE_TEST_SUITE_P(Images, MalformedPng,
                         testing::Values(MalformedCase{"RgbTooShort", 4, 4, 47, 0},
                                         MalformedCase{"IndexedTooLong", 4, 4, 17, 256},
                                         MalformedCase{"NoRows", 4, 0, 0, 0},
                                         MalformedCase{"TooManyColours", 1, 1, 1, 257}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
