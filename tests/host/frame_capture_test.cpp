// The frame capture: each screen write as an indexed PNG of the presented bytes and the DAC of that
// moment, numbered in order; failures to create or write stop the run with the path named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/frame_capture.h"
#include "host/picture/dac_colours.h"
#include "host/host_error.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tests/support/fnv1a.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct DecodedPng {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<host::Rgb> palette;
  bool hasTransparency = false;
  std::vector<uint8_t> pixels;  // one byte a pixel, rows from the top
};

// Reads the PNG with libpng as any viewer would, keeping the palette and the indices as stored.
// Only trivially destructible objects are made after setjmp: libpng leaves by longjmp.
bool DecodeIndexed(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  out.hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    out.palette.resize(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < out.palette.size(); ++i) out.palette[i] = host::Rgb{palette[i].red, palette[i].green, palette[i].blue};
  }
  if (out.bitDepth != 8 || png_get_rowbytes(png, info) != out.width) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (uint32_t row = 0; row < out.height; ++row) png_read_row(png, out.pixels.data() + row * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

DecodedPng Decode(const fs::path& path) {
  DecodedPng decoded;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return decoded;
  }
  EXPECT_TRUE(DecodeIndexed(file, decoded)) << path << " is not an 8-bit PNG that libpng reads";
  std::fclose(file);
  return decoded;
}

std::vector<uint8_t> Pixels(const machine::Vga& vga) { return {vga.Pixels().begin(), vga.Pixels().end()}; }

std::vector<host::Rgb> Palette(const machine::Vga& vga) {
  const host::RgbPalette palette = host::ExpandDac(vga.Dac());
  return {palette.begin(), palette.end()};
}

void SetDacEntry(machine::Vga& vga, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  vga.WriteDacIndex(index);
  vga.WriteDacData(red);
  vga.WriteDacData(green);
  vga.WriteDacData(blue);
}

class FrameCaptureTest : public ::testing::Test {
 protected:
  FrameCaptureTest() { vga.SetMode(0x13); }

  fs::path Frame(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    return frames / name;
  }

  scratch::TemporaryDirectory scratchDirectory;
  fs::path frames = scratchDirectory.Path() / "frames";
  machine::Vga vga;
};

TEST_F(FrameCaptureTest, WritesAnIndexedPngOfThePresentedBytesAndTheDacInEffect) {
  uint8_t* pixels = vga.Pixels();
  for (std::size_t i = 0; i < machine::pixelCount; ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 320);
  vga.WriteDacIndex(0);
  for (int i = 0; i < 256 * 3; ++i) vga.WriteDacData(static_cast<uint8_t>((i * 5 + i / 3) % 64));
  SetDacEntry(vga, 7, 63, 0, 1);  // the ends of the range and the first step above 0

  host::FrameCapture capture(frames);
  capture.ScreenWritten(vga, 0);

  EXPECT_EQ(capture.FramesWritten(), 1u);
  EXPECT_EQ(scratch::SortedNames(frames), std::vector<std::string>{"frame-00001.png"});
  const DecodedPng png = Decode(Frame(1));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_FALSE(png.hasTransparency);
  EXPECT_EQ(png.pixels, Pixels(vga));
  ASSERT_EQ(png.palette.size(), 256u);
  EXPECT_EQ(png.palette, Palette(vga));
  EXPECT_EQ(png.palette[7], (host::Rgb{255, 0, 4}));  // (v × 255 + 31) / 63
}

TEST_F(FrameCaptureTest, NumbersTheFramesInOrderEachWithThePaletteOfItsMoment) {
  host::FrameCapture capture(frames);
  for (uint8_t level = 0; level < 3; ++level) {
    vga.Pixels()[level] = 255;
    SetDacEntry(vga, 255, static_cast<uint8_t>(63 - level), 0, 0);  // as a fade does between writes
    capture.ScreenWritten(vga, level * 1000u);
  }
  EXPECT_EQ(capture.FramesWritten(), 3u);
  EXPECT_EQ(scratch::SortedNames(frames), (std::vector<std::string>{"frame-00001.png", "frame-00002.png", "frame-00003.png"}));
  for (int number = 1; number <= 3; ++number) {
    const DecodedPng png = Decode(Frame(number));
    ASSERT_EQ(png.pixels.size(), machine::pixelCount);
    const std::vector<uint8_t> firstPixels(png.pixels.begin(), png.pixels.begin() + 4);
    std::vector<uint8_t> expected(4, 0);
    for (int i = 0; i < number; ++i) expected[static_cast<std::size_t>(i)] = 255;  // one more each write
    EXPECT_EQ(firstPixels, expected) << number;
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[255].red, host::sixBitToEightBit[static_cast<std::size_t>(64 - number)]) << number;
  }
}

TEST_F(FrameCaptureTest, CreatesAMissingDirectoryAndItsParents) {
  const fs::path nested = frames / "show" / "one";
  host::FrameCapture capture(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  capture.ScreenWritten(vga, 0);
  EXPECT_TRUE(fs::is_regular_file(nested / "frame-00001.png"));
}

TEST_F(FrameCaptureTest, ADirectoryThatCannotBeMadeIsAHostErrorNamingIt) {
  const fs::path regularFile = scratchDirectory.Path() / "a-file";
  std::FILE* file = std::fopen(regularFile.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // Each fails for root too: a path through a regular file, a directory in /proc, a file as DIR.
  for (const fs::path& directory : {regularFile / "frames", fs::path("/proc/tarvolink-frames"), regularFile}) {
    SCOPED_TRACE(directory.string());
    try {
      host::FrameCapture capture(directory);
      ADD_FAILURE() << "no error";
    } catch (const host::HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(directory.string()));
    }
  }
}

TEST_F(FrameCaptureTest, AFrameAlreadyThereIsAHostErrorNamingIt) {
  host::FrameCapture capture(frames);
  fs::create_directory(Frame(1));
  try {
    capture.ScreenWritten(vga, 0);
    ADD_FAILURE() << "no error";
  } catch (const host::HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr(Frame(1).string()));
    EXPECT_THAT(error.what(), HasSubstr("--force"));
  }
  EXPECT_EQ(capture.FramesWritten(), 0u);
  EXPECT_EQ(scratch::SortedNames(frames), std::vector<std::string>{"frame-00001.png"});
}

// An earlier capture's frames, longer than these: with Replace::Always each is written over, and
// reads back as the new frame alone, with nothing else left in the folder.
TEST_F(FrameCaptureTest, AnEarlierCapturesFramesAreReplacedWhole) {
  fs::create_directories(frames);
  for (const int number : {1, 2}) std::ofstream(Frame(number)) << std::string(100000, 'x');
  host::FrameCapture capture(frames, host::files::Replace::Always);
  capture.ScreenWritten(vga, 0);
  capture.ScreenWritten(vga, 1);
  for (const int number : {1, 2}) {
    EXPECT_LT(fs::file_size(Frame(number)), 100000u);
    EXPECT_EQ(Decode(Frame(number)).pixels, Pixels(vga));
  }
  EXPECT_EQ(scratch::SortedNames(frames), (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
}

// A link planted where a frame goes: never followed. Without Replace::Always the capture stops
// there; with it the link itself is replaced by the frame.
TEST_F(FrameCaptureTest, APlantedLinkIsNeverFollowed) {
  const fs::path victim = scratchDirectory.Path() / "victim";
  std::FILE* file = std::fopen(victim.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("precious", file);
  std::fclose(file);
  for (const host::files::Replace replace : {host::files::Replace::Never, host::files::Replace::Always}) {
    const bool replacing = replace == host::files::Replace::Always;
    SCOPED_TRACE(replacing ? "replacing" : "not replacing");
    fs::remove_all(frames);
    fs::create_directories(frames);
    fs::create_symlink(victim, Frame(1));
    host::FrameCapture capture(frames, replace);
    if (replacing) {
      capture.ScreenWritten(vga, 0);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Frame(1))));
      EXPECT_EQ(Decode(Frame(1)).pixels, Pixels(vga));
    } else {
      EXPECT_THROW(capture.ScreenWritten(vga, 0), host::HostError);
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Frame(1))));
    }
    EXPECT_EQ(scratch::ReadWholeFile(victim), "precious");
    EXPECT_EQ(scratch::SortedNames(frames), std::vector<std::string>{"frame-00001.png"});
  }
}

// A file-size limit (SIGXFSZ ignored, as main does) makes a write fail with EFBIG, as a full disk
// makes it fail with ENOSPC: an error naming the frame, and no part of it left. Run in a child
// process of its own, since the limit is the process's.
TEST_F(FrameCaptureTest, AFailedWriteIsAHostErrorAndLeavesNoHalfFrame) {
  host::FrameCapture capture(frames);
  capture.ScreenWritten(vga, 0);
  const auto writeUnderALimit = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 100;  // the palette alone is 768 bytes: it fails part-way
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      capture.ScreenWritten(vga, 1);
    } catch (const host::HostError& error) {
      const bool named = std::string(error.what()).find(Frame(2).string()) != std::string::npos;
      std::fprintf(stderr, "%s\n", error.what());
      std::_Exit(named ? 3 : 4);
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(writeUnderALimit(), ::testing::ExitedWithCode(3), "File too large");
  EXPECT_EQ(scratch::SortedNames(frames), std::vector<std::string>{"frame-00001.png"});
}

// The hash of the indices and then the colours of one screen write.
uint64_t FrameHash(const std::vector<uint8_t>& pixels, const std::vector<host::Rgb>& palette) {
  uint64_t hash = harness::Fnv1a(pixels);
  for (const host::Rgb& colour : palette) hash = harness::Fnv1a(std::array{colour.red, colour.green, colour.blue}, hash);
  return hash;
}

// What the machine presented at each screen write, beside the capture.
class PresentedFrames final : public machine::FrontEnd {
 public:
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    hashes.push_back(FrameHash(Pixels(vga), Palette(vga)));
  }
  std::vector<uint64_t> hashes;
};

TEST(FrameCaptureOfTheShow, WritesEveryPresentAndTheFlashAsTheyWereShown) {
  scratch::TemporaryDirectory directory;
  host::FrameCapture capture(directory.Path());
  PresentedFrames presented;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{21, 9, 30, 5};
  settings.frameTicks = 0;
  machine::Machine pc(settings, {&capture, &presented});
  ASSERT_EQ(pc.Run(ProgramEntry), 0);

  ASSERT_EQ(presented.hashes.size(), show::screenWrites);  // the presents and the flash
  EXPECT_EQ(capture.FramesWritten(), show::screenWrites);
  const std::vector<std::string> names = scratch::SortedNames(directory.Path());
  ASSERT_EQ(names.size(), show::screenWrites);
  EXPECT_EQ(names.front(), "frame-00001.png");
  EXPECT_EQ(names.back(), "frame-04211.png");
  for (std::size_t number = 1; number <= names.size(); ++number) {
    const DecodedPng png = Decode(capture.FramePath(number));
    ASSERT_EQ(FrameHash(png.pixels, png.palette), presented.hashes[number - 1]) << "frame " << number;
  }
  const DecodedPng flash = Decode(capture.FramePath(show::screenWrites));
  EXPECT_EQ(flash.pixels, std::vector<uint8_t>(machine::pixelCount, 255));
  EXPECT_EQ(flash.palette[255], (host::Rgb{255, 255, 255}));
}

}  // namespace
