// The PNG decoder: what the encoder wrote reads back as 0xAARRGGBB words, RGB opaque and indexed
// through its palette; a file that is no PNG, or none at all, is refused naming the path.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/png/png_decoder.h"
#include "host/png/png_encoder.h"
#include "tests/support/temporary_directory.h"

namespace {

// Two tests encode a small picture in memory, write the bytes into a temporary folder and decode
// that file, so encoder and decoder are checked as a pair against words worked out by hand. The
// stream that writes is a temporary, closed at the end of its statement, so the file is complete
// before it is read. The refusal test turns the exception into its text, and a decode that
// succeeds yields a marker that the expected path prefix cannot match.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

std::string RefusalOf(const std::filesystem::path& path) {
  try {
    host::DecodePngFile(path);
  } catch (const host::HostError& error) {
    // Only HostError is turned into text; an exception of another type leaves the helper and fails
    // the test.
    return error.what();
  }
  return "(decoded)";
}

TEST(PngDecoder, RgbReadsBackAsOpaqueWords) {
  const scratch::TemporaryDirectory folder;
  const std::vector<uint8_t> rgb{0x12, 0x34, 0x56, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00,
                                 0xFE, 0xDC, 0xBA, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF};
  Write(folder.Path() / "rgb.png", host::EncodePng(host::PngImage{3, 2, rgb, {}}, host::compactPng));
  const host::ArgbPicture picture = host::DecodePngFile(folder.Path() / "rgb.png");
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  // Three bytes make one word under an alpha of 0xFF, row after row: FF 00 80, the second pixel,
  // gives 0xFFFF0080.
  EXPECT_EQ(picture.words, (std::vector<uint32_t>{0xFF123456, 0xFFFF0080, 0xFF000000, 0xFFFEDCBA, 0xFF010203,
                                                  0xFFFFFFFF}));
}

TEST(PngDecoder, IndexedReadsBackThroughItsPalette) {
  const scratch::TemporaryDirectory folder;
  const std::vector<host::Rgb> palette{{10, 20, 30}, {200, 100, 50}};
  const std::vector<uint8_t> indices{1, 0, 0, 1};
  Write(folder.Path() / "indexed.png", host::EncodePng(host::PngImage{2, 2, indices, palette}, host::fastPng));
  const host::ArgbPicture picture = host::DecodePngFile(folder.Path() / "indexed.png");
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 2);
  // Index 1 is {200, 100, 50}, in hex C8 64 32, and index 0 is {10, 20, 30}, or 0A 14 1E.
  EXPECT_EQ(picture.words, (std::vector<uint32_t>{0xFFC86432, 0xFF0A141E, 0xFF0A141E, 0xFFC86432}));
}

TEST(PngDecoder, RefusesAFileThatIsNoPngAndAMissingOneNamingThePath) {
  const scratch::TemporaryDirectory folder;
  const std::filesystem::path text = folder.Path() / "text.png";
  std::ofstream(text) << "not a PNG at all";
  EXPECT_THAT(RefusalOf(text), ::testing::StartsWith(text.string() + ": cannot decode the PNG: "));
  const std::filesystem::path missing = folder.Path() / "missing.png";
  EXPECT_THAT(RefusalOf(missing), ::testing::StartsWith(missing.string() + ": cannot decode the PNG: "));
}

}  // namespace
