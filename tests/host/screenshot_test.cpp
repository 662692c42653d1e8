// Screenshots: the 1600 × 1200 scaling of both pictures, and numbered files that never overwrite.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/window/screenshot.h"
#include "host/host_error.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using host::IndexedPicture;
using host::RgbPicture;
using host::Rgb;

// Each pixel's colour differs from its neighbours' and from those two away, so that a source
// pixel shown one or two places off shows.
IndexedPicture NumberedPicture(int width, int height) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    // The cast wraps at 256. A step across changes the index by 7 and a step down by 13, two steps
    // by 14 and 26, none of them a multiple of 256.
    for (int x = 0; x < width; ++x) picture.indices.push_back(static_cast<uint8_t>(x * 7 + y * 13));
  }
  for (unsigned i = 0; i < 256; ++i) {
    // Red alone is the index, so no two entries share a colour, and comparing colours is as strict
    // as comparing indices.
    picture.palette[i] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37)};
  }
  return picture;
}

Rgb At(const RgbPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)];
}

// The same lookup through the palette, so that an indexed source compares directly with its scaled
// RGB picture.
Rgb At(const IndexedPicture& picture, int x, int y) {
  return picture.palette[picture.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                         static_cast<std::size_t>(x)]];
}

// Sharp too: 1600 × 1200 is a whole multiple of 320 × 200.
TEST(ScreenshotPicture, GraphicsIsAnExactFiveBySixNearestNeighbour) {
  const IndexedPicture source = NumberedPicture(320, 200);
  for (const host::Scale scale : {host::Scale::nearest, host::Scale::sharp}) {
    const RgbPicture scaled = host::ScreenshotPicture(source, scale);
    // The sizes are asserted, not just expected: At() indexes the pixels without a bounds check.
    ASSERT_EQ(scaled.width, 1600);
    ASSERT_EQ(scaled.height, 1200);
    for (int y = 0; y < 1200; ++y) {
      for (int x = 0; x < 1600; ++x) {
        // Integer division gives the source pixel: columns 0 to 4 show column 0, and (1599, 1199)
        // shows (319, 199). The ASSERT stops at the first mismatch instead of printing up to 1.92
        // million.
        ASSERT_EQ(At(scaled, x, y), At(source, x / 5, y / 6)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(ScreenshotPicture, TextRowsAreThreeHighAndEveryCharacterCellTwentyByFortyEight) {
  const IndexedPicture source = NumberedPicture(640, 400);
  const RgbPicture scaled = host::ScreenshotPicture(source, host::Scale::nearest);
  ASSERT_EQ(scaled.width, 1600);
  ASSERT_EQ(scaled.height, 1200);
  // 640 to 1600 is a factor of 2.5, so the eight columns of a cell take two and three pixels by
  // turns, 20 in all. The entries are the source column under each pixel's centre: pixel 2 has its
  // centre at 2.5 / 2.5 = 1.0 and shows column 1.
  constexpr int columnInCell[20] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 7};
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      // Cells start every 20 pixels here and every 8 in the source: x = 45 is pixel 5 of cell 2,
      // so column 16 + 2 = 18.
      const int sourceX = x / 20 * 8 + columnInCell[x % 20];
      ASSERT_EQ(At(scaled, x, y), At(source, sourceX, y / 3)) << "at (" << x << ", " << y << ")";
    }
  }
}

class ScreenshotFiles : public ::testing::Test {
 protected:

  // The PNG read back, as libpng's simplified interface gives RGB.
  RgbPicture Read(const fs::path& path) {
    png_image image{};
    // libpng wants the structure zeroed and its version set before the read begins. The begin call
    // fills in the size, and the format must be chosen between it and the finishing call.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // libpng writes three bytes a pixel straight into this buffer, rows packed (stride 0), so Rgb
    // has to be exactly three bytes.
    picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    EXPECT_NE(png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr), 0) << image.message;
    return picture;
  }

  // Members are initialised in the order declared, so this has to stay above `directory`, which is
  // taken from it.
  scratch::TemporaryDirectory scratchDirectory;
  const fs::path& directory = scratchDirectory.Path();
  // Handed to each SaveScreenshot call in a test. Every test gets a fresh fixture, so numbering
  // starts at 1 again in a new folder.
  int nextNumber = 1;
};

TEST_F(ScreenshotFiles, AreNumberedAndHoldTheScaledPictureInTheirFilter) {
  const IndexedPicture source = NumberedPicture(320, 200);
  EXPECT_EQ(host::SaveScreenshot(source, host::Scale::crt, directory, nextNumber), directory / "tarvolink-0001.png");
  EXPECT_EQ(host::SaveScreenshot(source, host::Scale::crt, directory, nextNumber), directory / "tarvolink-0002.png");
  const RgbPicture read = Read(directory / "tarvolink-0001.png");
  ASSERT_EQ(read.width, 1600);
  ASSERT_EQ(read.height, 1200);
  // PNG loses nothing, so the pixels read back must equal the scaled picture exactly, even in the
  // crt filter.
  EXPECT_EQ(read.pixels, host::ScreenshotPicture(source, host::Scale::crt).pixels);
}

TEST_F(ScreenshotFiles, NeverOverwriteAFileAlreadyThere) {
  // Files 1 and 3 are taken, so the two saves have to find the gap at 2 and then step over 3 to 4.
  std::ofstream(directory / "tarvolink-0001.png") << "someone else's";
  std::ofstream(directory / "tarvolink-0003.png") << "and another";
  const IndexedPicture source = NumberedPicture(320, 200);
  EXPECT_EQ(host::SaveScreenshot(source, host::Scale::nearest, directory, nextNumber), directory / "tarvolink-0002.png");
  EXPECT_EQ(host::SaveScreenshot(source, host::Scale::nearest, directory, nextNumber), directory / "tarvolink-0004.png");
  EXPECT_EQ(scratch::ReadWholeFile(directory / "tarvolink-0001.png"), "someone else's");
}

TEST_F(ScreenshotFiles, AFolderThatCannotBeWrittenIsAHostErrorNamingThePath) {
  // Two levels that do not exist: the save must fail rather than create them.
  const fs::path missing = directory / "not" / "there";
  try {
    host::SaveScreenshot(NumberedPicture(320, 200), host::Scale::nearest, missing, nextNumber);
    // Reached when nothing was thrown. An exception of another type is not caught here and fails
    // the test as well.
    FAIL() << "no error";
  } catch (const host::HostError& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
  }
}

}  // namespace
