// The striped PNG: read back by libpng as the very pixels, whatever the filter, the strips and the
// threads; the same file from any number of threads; malformed images refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/png/striped_png.h"

namespace {

using Filter = host::PngSettings::Filter;

// Flat stretches, gradients and noise, so that every filter has something to predict and miss.
std::vector<uint8_t> Pixels(int width, int height, std::size_t pixelBytes) {
  // Rows follow one another without padding and a pixel's channels lie side by side, giving width
  // * height * pixelBytes bytes. The fixed seed makes equal arguments give equal bytes.
  std::vector<uint8_t> bytes;
  uint32_t noise = 99991;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (std::size_t channel = 0; channel < pixelBytes; ++channel) {
        // Advances for every byte, used or not; unsigned arithmetic wraps, so the overflow is well
        // defined.
        noise = noise * 1103515245u + 12345u;
        // Tiles of 7 by 5 pixels take the three kinds in turn: at x = 7, y = 5 the sum is 2, which
        // is noise.
        const int kind = (x / 7 + y / 5) % 3;
        const auto gradient = static_cast<uint8_t>(x * 3 + y + static_cast<int>(channel));
        // Takes the top byte, since the low bits of such a generator repeat after short periods.
        bytes.push_back(kind == 0 ? 40 : kind == 1 ? gradient : static_cast<uint8_t>(noise >> 24));
      }
    }
  }
  return bytes;
}

struct StripedCase {
  const char* name;
  int width, height;
  bool indexed;
  Filter filter;
  // A value smaller than a row is allowed: the case with 1 is the one named for a strip to each
  // row.
  std::size_t stripBytes;
};

class StripedPng : public ::testing::TestWithParam<StripedCase> {};

// The file made by one thread is the reference for the other thread counts, so reading that one
// back with libpng covers them all.
TEST_P(StripedPng, ReadsBackAsStoredFromAnyNumberOfThreads) {
  const StripedCase& c = GetParam();
  const std::vector<uint8_t> pixels = Pixels(c.width, c.height, c.indexed ? 1 : 3);
  std::vector<host::Rgb> palette;
  if (c.indexed) {
    // All 256 entries are needed, because the indexed pixels can hold any byte value.
    for (unsigned i = 0; i < 256; ++i) palette.push_back(host::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 9});
  }
  host::PngSettings settings = host::picturePng;
  settings.filter = c.filter;
  const host::PngImage image{c.width, c.height, pixels, palette};
  std::vector<uint8_t> alone;
  host::EncodeStripedPng(image, settings, 1, alone, c.stripBytes);
  for (const unsigned threads : {2u, 5u}) {
    // Starts with stale bytes, so equality also shows that the encoder replaces the buffer's
    // contents and doesn't append to them.
    std::vector<uint8_t> shared(3, 0xAA);
    host::EncodeStripedPng(image, settings, threads, shared, c.stripBytes);
    EXPECT_EQ(shared, alone) << threads << " threads";
  }

  // libpng's simplified reader needs the version set before the header is read, and the wanted
  // format set between beginning and finishing.
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&read, alone.data(), alone.size()), 0) << read.message;
  ASSERT_EQ(read.width, static_cast<unsigned>(c.width));
  ASSERT_EQ(read.height, static_cast<unsigned>(c.height));
  std::vector<uint8_t> readPixels(pixels.size());
  std::vector<host::Rgb> readPalette(256);
  if (c.indexed) {
    EXPECT_EQ(read.colormap_entries, 256u);
    read.format = PNG_FORMAT_RGB_COLORMAP;
    // The colour map is written straight into host::Rgb entries, so that type must be exactly red,
    // green and blue bytes. The row stride of 0 means tightly packed rows, as Pixels makes them.
    ASSERT_NE(png_image_finish_read(&read, nullptr, readPixels.data(), 0, readPalette.data()), 0) << read.message;
    EXPECT_EQ(readPalette, palette);
  } else {
    read.format = PNG_FORMAT_RGB;
    ASSERT_NE(png_image_finish_read(&read, nullptr, readPixels.data(), 0, nullptr), 0) << read.message;
  }
  EXPECT_EQ(readPixels, pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, StripedPng,
    ::testing::Values(StripedCase{"OneStripUnfiltered", 64, 40, false, Filter::none, host::pngStripBytes},
                      StripedCase{"ManyStripsUp", 301, 97, false, Filter::up, 4000},
                      StripedCase{"ManyStripsSub", 301, 97, false, Filter::sub, 4000},
                      StripedCase{"ManyStripsPaeth", 301, 97, false, Filter::paeth, 4000},
                      StripedCase{"ARowAStrip", 33, 20, false, Filter::paeth, 1},
                      StripedCase{"OnePixel", 1, 1, false, Filter::up, host::pngStripBytes},
                      StripedCase{"IndexedStripsUp", 320, 200, true, Filter::up, 10000},
                      StripedCase{"IndexedStripsPaeth", 257, 31, true, Filter::paeth, 1000}),
    [](const ::testing::TestParamInfo<StripedCase>& instance) { return std::string(instance.param.name); });

// The buffer holds 30 bytes: 4x3 would need 36, and 0x10 has no width. 5x2 needs exactly 30, so
// there only the adaptive filter can be the reason for refusal.
TEST(StripedPngRefuses, MalformedImagesAndTheAdaptiveFilter) {
  const std::vector<uint8_t> pixels(30, 0);
  std::vector<uint8_t> out;
  EXPECT_THROW(host::EncodeStripedPng(host::PngImage{4, 3, pixels, {}}, host::picturePng, 2, out), host::HostError);
  EXPECT_THROW(host::EncodeStripedPng(host::PngImage{0, 10, pixels, {}}, host::picturePng, 2, out), host::HostError);
  host::PngSettings adaptive = host::picturePng;
  adaptive.filter = Filter::adaptive;
  EXPECT_THROW(host::EncodeStripedPng(host::PngImage{5, 2, pixels, {}}, adaptive, 2, out), host::HostError);
}

}  // namespace
