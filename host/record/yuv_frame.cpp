// RGB to BT.709 limited-range YUV in integers: Y from 16 to 235, Cb and Cr from 16 to 240.
#include "host/record/yuv_frame.h"

#include <string>

#include "host/host_error.h"

namespace host {

namespace {

// Kr 0.2126, Kb 0.0722, scaled to 219 (Y) and 224 (chroma) levels of 255, in 256ths; each chroma
// row sums to 0, so grey has no colour.
constexpr int yRed = 47, yGreen = 157, yBlue = 16;
constexpr int cbRed = -26, cbGreen = -86, cbBlue = 112;
constexpr int crRed = 112, crGreen = -102, crBlue = -10;

// The 128 rounds to nearest. White gives (220 × 255 + 128) >> 8 = 219, so Y is 235; black gives
// 16. No clamp is needed.
inline uint8_t Luma(const Rgb& p) { return static_cast<uint8_t>(16 + ((yRed * p.red + yGreen * p.green + yBlue * p.blue + 128) >> 8)); }

// From the sums of four pixels' channels: (sum × coefficient / 4 + 128 × 256) / 256, rounded.
inline uint8_t Chroma(int red, int green, int blue, int kr, int kg, int kb) {
  // The coefficients are in 256ths and the sums cover four pixels, hence the scale of 1024: 128 ×
  // 1024 is the neutral level and 512 is half a step. Pure blue sums to 1020, giving Cb (112 ×
  // 1020 + 131584) >> 10 = 240. The total stays positive even at the lowest chroma, 16.
  return static_cast<uint8_t>((kr * red + kg * green + kb * blue + 128 * 1024 + 512) >> 10);
}

}  // namespace

std::vector<uint8_t> BlackYuvFrame(FrameSize size) {
  const auto luma = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  // Both chroma planes together are half the luma: 640 × 400 takes 256,000 + 128,000 bytes.
  // Everything starts at 128, chroma's neutral level, before the luma is set to black.
  std::vector<uint8_t> frame(luma + luma / 2, 128);
  std::fill(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(luma), uint8_t{16});
  return frame;
}

void StoreYuvPicture(const RgbPicture& picture, Rect at, FrameSize size, std::span<uint8_t> frame) {
  const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
  // The loops below write 2 × 2 blocks through raw pointers with no further checks, so sizes,
  // evenness and bounds must all hold here.
  if (picture.width != at.width || picture.height != at.height || at.x < 0 || at.y < 0 || at.x % 2 != 0 ||
      at.y % 2 != 0 || at.width % 2 != 0 || at.height % 2 != 0 || at.x + at.width > size.width ||
      at.y + at.height > size.height || frame.size() != width * height * 3 / 2) {
    throw HostError("cannot place a " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                    " picture in a " + std::to_string(size.width) + " x " + std::to_string(size.height) + " frame");
  }
  uint8_t* const lumaPlane = frame.data();
  uint8_t* const cbPlane = lumaPlane + width * height;
  uint8_t* const crPlane = cbPlane + width * height / 4;
  const auto pictureWidth = static_cast<std::size_t>(picture.width);
  for (int y = 0; y < picture.height; y += 2) {
    const Rgb* upper = picture.pixels.data() + static_cast<std::size_t>(y) * pictureWidth;
    const Rgb* lower = upper + pictureWidth;
    uint8_t* lumaUpper = lumaPlane + static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x);
    uint8_t* lumaLower = lumaUpper + width;
    // Chroma has half the rows and half the columns: in a frame 1600 wide, luma row 10, column 4
    // maps to 5 × 800 + 2 = 4002.
    const std::size_t chromaRow = static_cast<std::size_t>(at.y + y) / 2 * (width / 2) + static_cast<std::size_t>(at.x) / 2;
    uint8_t* cb = cbPlane + chromaRow;
    uint8_t* cr = crPlane + chromaRow;
    for (std::size_t x = 0; x < pictureWidth; x += 2) {
      const Rgb a = upper[x], b = upper[x + 1], c = lower[x], d = lower[x + 1];
      lumaUpper[x] = Luma(a);
      lumaUpper[x + 1] = Luma(b);
      lumaLower[x] = Luma(c);
      lumaLower[x + 1] = Luma(d);
      // Sums, not means: Chroma divides by four in its shift, so rounding happens once.
      const int red = a.red + b.red + c.red + d.red, green = a.green + b.green + c.green + d.green,
                blue = a.blue + b.blue + c.blue + d.blue;
      cb[x / 2] = Chroma(red, green, blue, cbRed, cbGreen, cbBlue);
      cr[x / 2] = Chroma(red, green, blue, crRed, crGreen, crBlue);
    }
  }
}

}  // namespace host
