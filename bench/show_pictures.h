// Pictures of the show for the scaling and GIF benchmarks, taken from a seeded run: a frame of the
// stream in full flow and the closing text screen.
#pragma once

#include "host/picture/scaler.h"

namespace bench {

struct ShowPictures {
  host::RgbPicture stream;  // 320 × 200
  host::IndexedPicture streamIndices;  // the same frame as the VGA holds it
  host::RgbPicture text;    // 640 × 400
};

// The picture in its own colours at its own size.
inline host::RgbPicture AtOwnSize(const host::IndexedPicture& picture) {
  return host::DrawRgbPicture(picture, host::Scale::nearest, {picture.width, picture.height});
}

// Taken once, on a machine of its own, the first time it is asked for.
const ShowPictures& Pictures();

}  // namespace bench
