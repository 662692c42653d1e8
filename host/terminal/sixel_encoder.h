// A picture as one sixel image: the VGA's indices as colour registers, the DAC's colours as percent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/pixel_image.h"

namespace host::terminal {

// Writes images as sixel device control strings. With 256 registers or more each index is its own
// register number, defined with its colour as round(v × 100 / 63) percent of the DAC's 6-bit level
// v; with fewer, the indices in use are numbered afresh, indices of one colour share a register,
// and past the registers' count the least used colours go to the nearest register. Every image
// defines every register it uses (terminals such as xterm give each image private registers).
class SixelEncoder {
 public:
  explicit SixelEncoder(int registers) : registers_(registers < 2 ? 2 : registers) {}

  // Appends one whole image, drawn at the cursor: every pixel painted, the image's most common
  // colour first across each band of six rows, the others over it where they are. The work
  // follows the stored rows and the pixels of other colours: a frame of points on black is fast.
  // With a `cover` larger than the image, the image is padded to it on the right and below in
  // black: a terminal that shows a cell's uncovered part in its own background (mlterm) then
  // shows the picture's last cells black to their edge.
  void Encode(const PixelImage& image, std::string& out) { Encode(image, Size{}, out); }
  void Encode(const PixelImage& image, Size cover, std::string& out);

 private:
  // One stored column of a band in one register other than the background's.
  struct Hit {
    uint32_t key;  // register × 65,536 + stored column: sorted, a register's columns in order
    uint8_t bits;  // the band's rows it paints there
  };
  void ChooseRegisters(const PixelImage& image, int64_t paddingPixels);
  void AppendIntroducer(Size size, std::string& out) const;
  void CollectHits(const PixelImage& image, int top, int rows);
  void AppendBand(const PixelImage& image, int rows, std::string& out) const;
  // The padding's part of a band of `rows` rows whose first `imageRows` hold the image.
  void AppendPadding(int imageWidth, int coverWidth, int imageRows, int rows, bool bandStarted, std::string& out) const;

  int registers_;
  std::array<uint8_t, 256> registerOf_{};     // for each index
  uint8_t background_ = 0;                    // the most used index; its register paints each band first
  int paddingRegister_ = 0;                   // black (or the darkest register), for the padding
  std::vector<std::pair<int, Rgb>> defined_;  // register and colour, each register once
  std::vector<Hit> hits_;                     // this band's pixels not in the background's register
  std::vector<int> columnStart_;              // for each stored column, its first shown column
};

// A colour component (0-255, from the DAC's 6 bits where it is one of their levels) as sixel's percent.
int SixelPercent(uint8_t component);

}  // namespace host::terminal
