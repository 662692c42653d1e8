// The frame ffmpeg receives for each refresh: the monitor picture at 640 × 400, the text screen
// at its own size and the graphics pixels doubled 2 × 2 (the 4:3 monitor's 320 × 200 at the text
// screen's size). ffmpeg's scaler takes it on to the video's size.
#pragma once

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"

namespace host {

// `picture` at pipeFrameSize, in its colours, into `frame`.
void DrawPipeFrame(const IndexedPicture& picture, RgbPicture& frame);

}  // namespace host
