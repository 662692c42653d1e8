// Finding the window's icon from the program's folder: the build tree's beside the built program,
// the installed icon theme's from bin/, none in an empty folder; and decoding it for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/png/png_decoder.h"
#include "host/window/window_icon_file.h"
#include "tests/support/temporary_directory.h"

namespace {

// Checks the icon lookup in its stages: WindowIconPlaces lists candidate paths for a program
// folder, FindWindowIcon picks one that exists, and LoadWindowIcon decodes it into a picture of
// 32-bit words. Some tests read the icons of the build tree, so those must be in
// INTRO_PROGRAM_FOLDER before the tests run. The others lay out a scratch folder of their own, so
// what they find depends only on the files they put there.
const std::filesystem::path builtProgramFolder = INTRO_PROGRAM_FOLDER;

TEST(WindowIconFile, FindsTheBuildTreesIconBesideTheBuiltProgram) {
  const std::optional<std::filesystem::path> found = host::FindWindowIcon(builtProgramFolder);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, builtProgramFolder / "icons/64x64/apps/tarvolink.png");

  const std::optional<host::ArgbPicture> icon = host::LoadWindowIcon(builtProgramFolder);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  // The size comes first because all_of is true for an empty vector, so a picture without words
  // would pass as opaque.
  ASSERT_EQ(icon->words.size(), 64u * 64u);
  EXPECT_TRUE(std::all_of(icon->words.begin(), icon->words.end(), [](uint32_t word) { return word >> 24 == 0xFF; }))
      << "the icon is opaque";
  // The mask drops the alpha byte: opaque black is 0xFF000000, which is not zero as a whole word.
  EXPECT_TRUE(std::any_of(icon->words.begin(), icon->words.end(), [](uint32_t word) { return (word & 0xFFFFFF) != 0; }))
      << "the icon shows something besides black";
}

// Each size is drawn from a bright moment for its size: a fair share of near-white pixels, at 16 × 16
// as at 256 × 256 (a frame of grey specks shrunk gives a grey blob instead).
TEST(WindowIconFile, EverySizeOfTheBuildTreesIconIsBright) {
  for (const int size : {256, 128, 64, 48, 32, 16}) {
    SCOPED_TRACE(size);
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    // Decoded by its path, since the lookup offers only the 64 and 48 sizes.
    const host::ArgbPicture icon = host::DecodePngFile(builtProgramFolder / "icons" / folder / "apps/tarvolink.png");
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const auto nearWhite = std::count_if(icon.words.begin(), icon.words.end(), [](uint32_t word) {
      // The darkest channel decides, so a saturated colour does not count: 0xFFC8D0FF has 200 as
      // its least and counts, 0xFFFFFF00 has 0 and does not.
      return std::min({(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF}) >= 200;
    });
    // For 16 × 16 this asks for 8 of 256 pixels (7.68 rounded up). Without the casts the integer
    // division would give 0 for anything but an all-white icon.
    EXPECT_GE(static_cast<double>(nearWhite) / static_cast<double>(icon.words.size()), 0.03);
  }
}

TEST(WindowIconFile, FindsNothingInAnEmptyFolder) {
  const scratch::TemporaryDirectory empty;
  EXPECT_FALSE(host::FindWindowIcon(empty.Path()));
  EXPECT_FALSE(host::LoadWindowIcon(empty.Path()));
}

TEST(WindowIconFile, LooksBesideTheProgramThenInTheInstalledIconTheme64Before48) {
  const std::vector<std::filesystem::path> places = host::WindowIconPlaces("/opt/tarvolink/bin");
  const std::vector<std::filesystem::path> expected{
      "/opt/tarvolink/bin/icons/64x64/apps/tarvolink.png", "/opt/tarvolink/bin/icons/48x48/apps/tarvolink.png",
      "/opt/tarvolink/share/icons/hicolor/64x64/apps/tarvolink.png", "/opt/tarvolink/share/icons/hicolor/48x48/apps/tarvolink.png"};
  // Order counts as well as content: the first place that holds a file wins, so both sizes beside
  // the program go before the installed theme.
  EXPECT_EQ(places, expected);
}

TEST(WindowIconFile, FindsTheInstalledIconFromBinAndTakesThe48By48OneWithoutA64By64) {
  const scratch::TemporaryDirectory root;
  const std::filesystem::path bin = root.Path() / "bin";
  const std::filesystem::path installed = root.Path() / "share/icons/hicolor/48x48/apps/tarvolink.png";
  std::filesystem::create_directories(bin);
  // copy_file makes no folders and throws if the target's parent is missing.
  std::filesystem::create_directories(installed.parent_path());
  std::filesystem::copy_file(builtProgramFolder / "icons/48x48/apps/tarvolink.png", installed);

  EXPECT_EQ(host::FindWindowIcon(bin), installed);
  const std::optional<host::ArgbPicture> icon = host::LoadWindowIcon(bin);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 48);
  EXPECT_EQ(icon->height, 48);
}

TEST(WindowIconFile, ADamagedIconIsFoundButGivesNoIcon) {
  const scratch::TemporaryDirectory root;
  const std::filesystem::path icon = root.Path() / "icons/64x64/apps/tarvolink.png";
  std::filesystem::create_directories(icon.parent_path());
  std::ofstream(icon) << "not a PNG";
  // Finding looks at presence alone; the contents matter only to LoadWindowIcon, which answers a
  // failed decode with an empty optional, not an exception.
  EXPECT_EQ(host::FindWindowIcon(root.Path()), icon);
  EXPECT_FALSE(host::LoadWindowIcon(root.Path()));
}

}  // namespace
