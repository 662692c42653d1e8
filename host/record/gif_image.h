// One image of a GIF, the part of a frame that changed, and the giflib stream that turns it into
// its bytes in memory: images are independent once their rectangle is known, so any thread can
// code one while the file is written in order elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/dac_colours.h"

struct GifFileType;  // giflib's, seen only by gif_image.cpp

namespace host {

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;                // hundredths of a second, 0 to 65535
  std::vector<uint8_t> pixels;  // width × height indices into `palette`, rows from the top
  RgbPalette palette{};
};

// Codes images as a GIF's graphics control block, image descriptor, local colour table and LZW
// data: the table holds just the colours the image uses, each once, in the next power of two.
// Each coder is used by one thread at a time. Failures throw host::HostError.
class GifImageCoder {
 public:
  // For images on a canvas of width × height pixels.
  GifImageCoder(int width, int height);
  ~GifImageCoder();
  GifImageCoder(const GifImageCoder&) = delete;
  GifImageCoder& operator=(const GifImageCoder&) = delete;

  // The image's bytes, replacing what `bytes` held (its room reused).
  void Code(const GifImage& image, std::vector<uint8_t>& bytes);

 private:
  static int Append(GifFileType* gif, const uint8_t* bytes, int count);
  [[noreturn]] void Fail(const char* what) const;

  GifFileType* gif_ = nullptr;
  std::vector<uint8_t>* out_ = nullptr;  // where giflib's output goes; none before the first image
  std::vector<uint8_t> line_;            // one row of the image in its colour table's slots
};

}  // namespace host
