// Sharp scaling of a monitor picture: each source pixel grown by the largest whole factor that
// fits, then smoothed to the exact size, so every pixel looks the same size and only edges blend.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/rgb_picture.h"

namespace host {

// How one axis of `sourceSize` pixels maps onto `outputSize`: for each output pixel, the first
// source pixel it draws on and `taps` weights (in 256ths, summing to 256) for it and the next ones.
struct SharpAxis {
  static constexpr uint32_t one = 256;  // the whole of an output pixel

  int sourceSize = 0;
  int outputSize = 0;
  int taps = 0;                 // weights an output pixel has; 1 at a whole multiple
  std::vector<int> first;       // outputSize entries; first + taps never passes sourceSize
  std::vector<uint16_t> weight;  // outputSize × taps

  // The axis of a `sourceSize` picture drawn `outputSize` pixels long (both at least 1).
  static SharpAxis Between(int sourceSize, int outputSize);
};

// Scales pictures, keeping each axis's weights and its working rows between calls of the same
// sizes: a front end keeps one and calls it every frame.
class SharpScaler {
 public:
  // Draws `source` at width × height into `out` (resized). At a whole multiple of the source size
  // on both axes the picture is nearest-neighbour's exactly. Throws host::HostError for an empty
  // source or size.
  void Scale(const RgbPicture& source, int width, int height, RgbPicture& out);

 private:
  SharpAxis columns_, rows_;
  std::vector<uint16_t> wideRows_;  // each source row at the output width, channels × 256
};

}  // namespace host
