// The pipe's frames, through the picture pipeline's scaler: a whole factor, so one palette
// look-up a source pixel, its colour written twice and its row copied.
#include "host/record/pipe_frame.h"

#include "host/record/video_format.h"

namespace host {

static_assert(pipeFrameSize.width == 2 * graphicsWidth && pipeFrameSize.height == 2 * graphicsHeight);
static_assert(pipeFrameSize.width == textWidth && pipeFrameSize.height == textHeight);

void DrawPipeFrame(const IndexedPicture& picture, RgbPicture& frame) {
  DrawRgbPicture(picture, Scale::nearest, Size{pipeFrameSize.width, pipeFrameSize.height}, frame);
}

}  // namespace host
