// What the page hands WebGL for one picture: the indices, the colours and the tables its scale is
// drawn with at the canvas's size (the processor's own: sharp's axes, the CRT look's taps and
// shading), so that the shaders compute what the processor computes. page.js reads it as words.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/crt_scale.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scale.h"
#include "host/picture/sharp_scale.h"

namespace web {

// Every field a 32-bit word (addresses are wasm32's), in the order webgl_picture.js reads them.
struct GpuPicture {
  int32_t scale = 0;                        // 0 nearest, 1 sharp, 2 crt
  int32_t width = 0, height = 0;            // the canvas's pixels
  int32_t sourceWidth = 0, sourceHeight = 0;
  int32_t indices = 0;                      // uint8_t[sourceWidth × sourceHeight], rows from the top
  int32_t palette = 0;                      // 256 × 3 levels 0-255
  int32_t pictureChanged = 0;               // 1: the indices and the colours are new
  int32_t tablesChanged = 0;                // 1: the scale's tables are new
  int32_t columnTaps = 0, columnFirst = 0, columnWeight = 0;  // int32_t[width], float[taps × width]
  int32_t rowTaps = 0, rowFirst = 0, rowWeight = 0;          // int32_t[height], float[taps × height]
  int32_t lineGain = 0, maskGain = 0;       // crt: float[height], float[3 × width] (0: no grille)
  int32_t glowAcross = 0, glowAcrossSize = 0, glowDown = 0, glowDownSize = 0;  // crt: float kernels
  float glowStrength = 0;
};
static_assert(sizeof(GpuPicture) == 22 * 4, "page.js reads 22 words");

// The tables of each scale at one size, made again only when the scale or a size changes.
class GpuTables {
 public:
  // Fills `out`'s scale and tables for `picture` drawn at `size` (at least 1 × 1), the same `out`
  // every call (tables that stay as they were stay in it); valid until the next call. Sharp at a
  // whole multiple is nearest, as the processor draws it.
  void For(host::Scale scale, const host::IndexedPicture& picture, host::Size size, GpuPicture& out);

 private:
  bool made_ = false;
  host::Scale scale_ = host::Scale::nearest;
  host::Size source_, size_;
  host::SharpAxis columns_, rows_;               // sharp's
  host::CrtScaler crt_;                          // the CRT look's tables, which crt points into
  std::vector<float> columnWeight_, rowWeight_;  // sharp's weights, crt's rows', tap by tap: t × size + o
};

}  // namespace web
