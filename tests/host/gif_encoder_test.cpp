// The GIF writer, read back with giflib's decoder: every pixel of every frame in the picture's own
// colour, changed rectangles only, small colour tables, merged pauses, looping, and its errors.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/record/gif_encoder.h"
#include "host/posix/unique_fd.h"
#include "tests/support/temporary_directory.h"

namespace {

using host::Rgb;
using host::RgbPalette;

// Encodes small synthetic frames with GifEncoder into a temporary directory, decodes the file with
// giflib and compares the two. A Frame is what goes in, as palette indices; Decoded is what comes
// out, one entry for each image in the file, with the whole canvas as it stands after that image.
// Pictures are compared by colour and not by index, since an image may carry a smaller table with
// its own numbering. Frames are added in show order, and Finish comes before the file is read.
constexpr int width = 64, height = 40;

// The delay is in hundredths of a second, GIF's own unit, so it compares directly with the decoded
// one.
struct Frame {
  std::vector<uint8_t> indices;
  RgbPalette palette;
  int delay;

  std::vector<Rgb> Colours() const {
    std::vector<Rgb> colours;
    for (uint8_t index : indices) colours.push_back(palette[index]);
    return colours;
  }
};

// A palette like the show's: black, a ramp of greys-to-blue, and entries 200 to 255 black too, so
// that different indices share a colour.
RgbPalette ShowPalette(int fade) {
  RgbPalette palette{};
  for (int i = 1; i < 200; ++i) {
    // For entry 100 a fade of 255 gives 100 * 255 / 200 = 127 and a blue of 157; a fade of 128
    // gives 64 and 94. The fade has to stay within 0 to 255 for the level to fit its byte, and the
    // blue is capped at 255 for the brightest entries.
    const auto level = static_cast<uint8_t>(i * fade / 200);
    palette[static_cast<std::size_t>(i)] = {level, level, static_cast<uint8_t>(std::min(255, level + 30))};
  }
  return palette;
}

// Scatters at most 60 points over a picture of index 0. The same seed gives the same picture, as
// the unsigned arithmetic wraps in a defined way. Points may land on one another, and the
// remainder by 200 keeps them out of the spare black entries.
std::vector<uint8_t> Points(uint32_t seed) {
  std::vector<uint8_t> indices(width * height, 0);
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1664525u + 1013904223u;
    indices[(seed >> 8) % indices.size()] = static_cast<uint8_t>((seed >> 24) % 200);
  }
  return indices;
}

struct DecodedImage {
  int left, top, width, height, colours, delay;
  std::vector<Rgb> canvas;  // the whole picture once this image is drawn
};

struct Decoded {
  std::vector<DecodedImage> images;
  bool loops = false;
};

// Paints the images one after another on a single canvas, as a viewer would, and keeps a copy
// after each. Failures to read are thrown because gtest's ASSERT macros cannot be used in a
// function that returns a value.
Decoded Decode(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error(std::string("open: ") + GifErrorString(error));
  // Closes the file on every way out, including the throw on the next line, whose message is built
  // from gif->Error before the closer runs.
  const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error(std::string("slurp: ") + GifErrorString(gif->Error));
  Decoded decoded;
  std::vector<Rgb> canvas(static_cast<std::size_t>(gif->SWidth * gif->SHeight));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // This 11-byte identifier marks the extension that makes a GIF loop. The length is tested
      // first so that the comparison stays within the block.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        decoded.loops = true;
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    // Each image must leave the earlier picture in place, or a changed rectangle could not simply
    // be painted over the canvas. An image without a control block has its disposal unspecified
    // and fails here.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    const GifImageDesc& desc = image.ImageDesc;
    // An image's own colour table takes precedence over the file's shared one.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * desc.Width + x]];
        // The rectangle's offset is added before indexing: the second pixel of a column at left
        // 50, top 30 goes to (30 + 1) * 64 + 50 = 2034.
        canvas[static_cast<std::size_t>((desc.Top + y) * gif->SWidth + desc.Left + x)] = {c.Red, c.Green, c.Blue};
      }
    }
    decoded.images.push_back({desc.Left, desc.Top, desc.Width, desc.Height, map->ColorCount, control.DelayTime, canvas});
  }
  return decoded;
}

class GifEncoderTest : public ::testing::Test {
 protected:
  std::filesystem::path Encode(const std::vector<Frame>& frames, unsigned threads = 2, const char* name = "show.gif") {
    const std::filesystem::path path = directory.Path() / name;
    // Declared before the encoder, the descriptor is closed after the encoder is destroyed.
    // O_TRUNC matters where a test encodes to the same name again.
    const host::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    host::GifEncoder encoder(fd.Get(), path.string(), width, height, threads);
    for (const Frame& frame : frames) encoder.AddFrame(frame.indices, frame.palette, frame.delay);
    encoder.Finish();
    return path;
  }

  scratch::TemporaryDirectory directory;
};

TEST_F(GifEncoderTest, EveryFrameDecodesToItsOwnColours) {
  std::vector<Frame> frames;
  frames.push_back({Points(1), ShowPalette(255), 3});
  frames.push_back({Points(2), ShowPalette(255), 2});
  frames.push_back({Points(2), ShowPalette(128), 3});  // a fade: the same indices, new colours
  Frame corner = frames.back();
  // Changes four pixels at x = 50, rows 30 to 33, and nothing else, which fixes the rectangle
  // expected below as {50, 30, 1, 4}.
  for (int y = 30; y < 34; ++y) corner.indices[static_cast<std::size_t>(y * width + 50)] = 199;
  frames.push_back(corner);
  Frame flash{std::vector<uint8_t>(width * height, 7), {}, 4};
  flash.palette[7] = {255, 255, 255};
  frames.push_back(flash);

  const Decoded decoded = Decode(Encode(frames));
  ASSERT_EQ(decoded.images.size(), frames.size());
  EXPECT_TRUE(decoded.loops);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(decoded.images[i].canvas == frames[i].Colours()) << "frame " << i;
    EXPECT_EQ(decoded.images[i].delay, frames[i].delay) << "frame " << i;
  }
  // Only what changed: the column of four, in a table of its two colours (and the first whole).
  EXPECT_EQ(decoded.images[0].width * decoded.images[0].height, width * height);
  const DecodedImage& column = decoded.images[3];
  EXPECT_EQ(std::vector<int>({column.left, column.top, column.width, column.height}), std::vector<int>({50, 30, 1, 4}));
  EXPECT_EQ(column.colours, 2);
  EXPECT_EQ(decoded.images[4].colours, 2);  // all one white: GIF's smallest table
}

TEST_F(GifEncoderTest, AFrameThatChangesNothingLengthensThePause) {
  const Frame still{Points(5), ShowPalette(255), 3};
  Frame sameLook = still;
  for (uint8_t& index : sameLook.indices) {
    if (index == 0) index = 230;  // another black entry: other indices, the same picture
  }
  sameLook.delay = 2;
  const Frame next{Points(6), ShowPalette(255), 3};
  const Decoded decoded = Decode(Encode({still, sameLook, still, next}));
  ASSERT_EQ(decoded.images.size(), 2u);
  // The first three frames look alike, so their delays add up: 3 + 2 + 3 = 8.
  EXPECT_EQ(decoded.images[0].delay, 8);
  EXPECT_TRUE(decoded.images[1].canvas == next.Colours());
}

TEST_F(GifEncoderTest, AStillPictureLongerThanAGifDelayHoldsIsSplit) {
  const Frame still{Points(5), ShowPalette(255), 40000};
  const Decoded decoded = Decode(Encode({still, still}));
  ASSERT_EQ(decoded.images.size(), 2u);
  // GIF stores a delay in 16 bits, at most 65535, so 40000 + 40000 needs two images. Only the sum
  // is checked, leaving open where the split falls.
  EXPECT_EQ(decoded.images[0].delay + decoded.images[1].delay, 80000);
  EXPECT_TRUE(decoded.images[1].canvas == still.Colours());
}

// Images are coded on workers, out of order, and written in order: the file is the one a single
// thread writes, whatever the number of workers.
TEST_F(GifEncoderTest, TheFileIsTheSameCodedOnOneThreadOrSeveral) {
  std::vector<Frame> frames;
  // The fade falls from 255 to 138 and the delays alternate between 2 and 3, so neighbouring
  // images differ in points, colours and timing.
  for (uint32_t i = 0; i < 40; ++i) frames.push_back({Points(i), ShowPalette(static_cast<int>(255 - 3 * i)), 2 + static_cast<int>(i % 2)});
  frames.push_back(frames.back());  // a pause, merged
  const auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string alone = bytes(Encode(frames, 0, "alone.gif"));
  for (const unsigned threads : {1u, 3u, 8u}) {
    EXPECT_TRUE(bytes(Encode(frames, threads, "shared.gif")) == alone) << threads << " threads";
  }
  // Decoding the reference file is enough, since the others were compared with it byte for byte.
  // The 41 frames make 40 images because the last repeats the one before.
  const Decoded decoded = Decode(directory.Path() / "alone.gif");
  ASSERT_EQ(decoded.images.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_TRUE(decoded.images[i].canvas == frames[i].Colours()) << "frame " << i;
}

TEST_F(GifEncoderTest, RefusesFramesOfTheWrongSizeOrDelay) {
  const host::UniqueFd fd(::open((directory.Path() / "x.gif").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  host::GifEncoder encoder(fd.Get(), "x.gif", width, height);
  // Ten indices stand against the 2,560 a 64 by 40 picture needs; a negative delay is refused as
  // well, and a width of zero already in the constructor.
  EXPECT_THROW(encoder.AddFrame(std::vector<uint8_t>(10), ShowPalette(255), 2), host::HostError);
  EXPECT_THROW(encoder.AddFrame(Points(1), ShowPalette(255), -1), host::HostError);
  EXPECT_THROW(host::GifEncoder(fd.Get(), "y.gif", 0, 10), host::HostError);
}

TEST(GifEncoder, NamesTheFileWhenAWriteFails) {
  // On Linux this device opens normally and fails each write with ENOSPC. The error may surface in
  // any of the encoder's calls, so all of them are inside the try.
  const host::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full);
  try {
    host::GifEncoder encoder(full.Get(), "/dev/full", width, height);
    encoder.AddFrame(Points(1), ShowPalette(255), 2);
    encoder.Finish();
    ADD_FAILURE() << "no error";
  } catch (const host::HostError& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
  }
}

}  // namespace
