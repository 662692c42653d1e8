// Frames in the encoder's own layout, YUV 4:2:0 with the BT.709 matrix in limited range, so that
// ffmpeg converts nothing: the costliest step of a large frame is done here, on the drawing workers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"
#include "host/record/video_format.h"

namespace host {

// A black frame of `size` (even sides): the Y plane, then the Cb and Cr planes at half size.
std::vector<uint8_t> BlackYuvFrame(FrameSize size);

// Converts `picture` into its place `at` (even offsets and sides, inside the frame) of `frame`, a
// YUV 4:2:0 frame of `size`; the rest of the frame is left as it was. Each chroma sample is the
// conversion of its four pixels' mean colour.
void StoreYuvPicture(const RgbPicture& picture, Rect at, FrameSize size, std::span<uint8_t> frame);

}  // namespace host
