// The tables a scale is drawn with at one size, handed to the window module for its shaders: the
// processor's own (sharp's axes, the CRT look's taps and shading), so that the GPU computes what
// the processor computes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/crt_scale.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scale.h"
#include "host/window_api/window_module_api.h"

namespace host {

class GpuLook {
 public:
  // The look of `scale` for `picture` drawn at `place` (at least 1 × 1): made again, as a new
  // generation, only when the scale or a size changes. Valid until the next call.
  const IntroWindowLook& For(Scale scale, const IndexedPicture& picture, Size place);

 private:
  void MakeSharp(Size source, Size place);
  void MakeCrt(const IndexedPicture& picture, Size place);

  bool made_ = false;
  Scale scale_ = Scale::nearest;
  Size source_, place_;
  IntroWindowLook look_{};
  std::vector<int32_t> columnFirst_, rowFirst_;
  std::vector<float> columnWeight_, rowWeight_;  // tap by tap, as the module takes them
  CrtScaler crt_;                                // the CRT look's tables
};

}  // namespace host
