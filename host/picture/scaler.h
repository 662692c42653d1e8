// The picture pipeline's later stages: colours (each index to an output pixel) and scaling to any
// output size. Picture scales go here, and only here: a new Scale value and its case in
// scaler.cpp reach every output that draws pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/picture/crt_scale.h"
#include "host/picture/dac_colours.h"
#include "host/picture/scale.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/rgb_picture.h"

namespace host {

class SharpScaler;
struct SharpRowPlan;
class CrtScaler;

// Draws pictures in one scale at any size, keeping what depends only on the sizes (weights,
// tables, working rows) between calls: an output keeps one and draws every frame through it.
// One per thread.
class PictureScaler {
 public:
  explicit PictureScaler(Scale scale);
  ~PictureScaler();
  PictureScaler(PictureScaler&&) noexcept;
  PictureScaler& operator=(PictureScaler&&) noexcept;

  Scale GetScale() const { return scale_; }

  // `picture` in its own colours at `size`, into `out` (its room reused).
  void Draw(const IndexedPicture& picture, Size size, RgbPicture& out);

  // The same into rows `pitchBytes` apart in `out` (a locked texture's rows may be padded; the
  // padding is left as it was). Defined for Rgb (packed RGB bytes) and uint32_t (a texture's
  // 0x00RRGGBB words). Throws host::HostError when `out` is too small or a size empty.
  template <typename Pixel>
  void Draw(const IndexedPicture& picture, Size size, std::span<std::byte> out, std::size_t pitchBytes);

 private:
  bool SharpRowsFit(const IndexedPicture& picture, Size size);  // sharp may draw straight from the indices
  void OwnColours(const IndexedPicture& picture);                // ownSize_ from the picture

  Scale scale_;
  std::unique_ptr<SharpScaler> sharp_;
  std::unique_ptr<SharpRowPlan> sharpRows_;  // sharp's rows, for the whole-factor columns drawn from the indices
  std::unique_ptr<CrtScaler> crt_;
  RgbPicture ownSize_;  // the picture in its colours at its own size, the smoothing scales' input
  RgbPicture scaled_;   // their output, before it goes into another pixel format
};

// How the monitor drew the picture's rows: mode 13h's 200 twice each, the text screen's 400 once.
ScanLines ScanLinesOf(const IndexedPicture& picture);

// Nearest neighbour alone, for outputs that keep indices or colour them their own way: draws
// `picture` at `size` into rows `pitchBytes` apart in `out` (padding left as it was), each index
// through `colours`, the 256 colours in the output's own pixel format. Throws host::HostError
// when `out` is too small or the size empty. Defined for Rgb, uint32_t and uint8_t (indices).
template <typename Pixel>
void ScaleNearest(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Size size,
                  std::span<std::byte> out, std::size_t pitchBytes);

// `picture` in its own colours at `size`, into `out` (its room reused), through a scaler made for
// this one picture: for a single picture (a screenshot); a stream of frames keeps a PictureScaler.
void DrawRgbPicture(const IndexedPicture& picture, Scale scale, Size size, RgbPicture& out);
RgbPicture DrawRgbPicture(const IndexedPicture& picture, Scale scale, Size size);

// A picture of any shape that shows `picture` as the monitor did: at 4:3, the largest that fits
// `size` (FitPicture), centred on black bars, as the recording places its frames.
RgbPicture DrawRgbPictureOnBlack(const IndexedPicture& picture, Scale scale, Size size);

}  // namespace host
