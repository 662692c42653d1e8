// Expected recording frames, from the VGA's memory and DAC rather than the recorder's own code.
#include "tests/support/expected_frame.h"

#include <array>
#include <cstring>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"

namespace fake {

namespace {

// Works out a recording's frame from the VGA's state, to build it or to check one against it.
// VisitRows makes the rows from the top and hands each to a callback: ExpectedFrame copies it,
// while ShowsTheVga compares it and stops at the first difference. Text mode goes through the
// host's renderer, where the refresh decides whether the cursor shows; otherwise each pixel is
// looked up in the DAC's colours.
std::array<host::Rgb, 256> Colours(const machine::DacPalette& dac) {
  std::array<host::Rgb, 256> colours{};
  for (unsigned entry = 0; entry < 256; ++entry) {
    const auto level = [&](unsigned component) {
      // Adding 31 rounds to the nearest level: 32 gives (8160 + 31) / 63 = 130, where plain
      // division would give 129.
      return static_cast<uint8_t>((dac[entry * 3 + component] * 255u + 31u) / 63u);
    };
    colours[entry] = host::Rgb{level(0), level(1), level(2)};
  }
  return colours;
}

// Calls `row(y, pixels)` with each of the frame's rows, as 640 RGB pixels.
template <typename RowVisitor>
bool VisitRows(const machine::Vga& vga, uint64_t refresh, RowVisitor row) {
  if (vga.InTextMode()) {
    const host::IndexedPicture picture = host::TakePicture(vga, host::CursorVisibleAt(refresh));
    const host::RgbPicture text = host::DrawRgbPicture(picture, host::Scale::nearest, {picture.width, picture.height});
    if (text.width != frameWidth || text.height != frameHeight) return false;
    for (int y = 0; y < frameHeight; ++y) {
      if (!row(y, text.pixels.data() + static_cast<std::size_t>(y) * frameWidth)) return false;
    }
    return true;
  }
  const std::array<host::Rgb, 256> colours = Colours(vga.Dac());
  std::array<host::Rgb, frameWidth> pixels{};
  for (int y = 0; y < frameHeight; ++y) {
    for (std::size_t x = 0; x < pixels.size(); ++x) {
      // Halving both coordinates doubles each pixel: x 5, y 3 reads 1 * 320 + 2 = 322, as do its
      // three neighbours in the block.
      pixels[x] = colours[vga.Pixels()[static_cast<std::size_t>(y / 2) * 320 + x / 2]];
    }
    if (!row(y, pixels.data())) return false;
  }
  return true;
}

constexpr std::size_t rowBytes = frameWidth * 3;
// Rows are copied and compared as raw bytes, which needs a colour to be three bytes without
// padding.
static_assert(sizeof(host::Rgb) == 3);

}  // namespace

std::vector<uint8_t> ExpectedFrame(const machine::Vga& vga, uint64_t refresh) {
  std::vector<uint8_t> rgb(frameBytes);
  VisitRows(vga, refresh, [&](int y, const host::Rgb* pixels) {
    std::memcpy(rgb.data() + static_cast<std::size_t>(y) * rowBytes, pixels, rowBytes);
    return true;
  });
  return rgb;
}

bool ShowsTheVga(std::span<const uint8_t> rgb, const machine::Vga& vga, uint64_t refresh) {
  // The row offsets below rely on this size.
  if (rgb.size() != frameBytes) return false;
  return VisitRows(vga, refresh, [&](int y, const host::Rgb* pixels) {
    return std::memcmp(rgb.data() + static_cast<std::size_t>(y) * rowBytes, pixels, rowBytes) == 0;
  });
}

}  // namespace fake
