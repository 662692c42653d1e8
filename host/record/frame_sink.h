// Where a recording's frames go: pictures to the stage that draws them (the video's frames, the
// GIF writer, a test's fake), and the drawn frames' bytes to the encoder.
#pragma once

#include <cstdint>
#include <span>

#include "host/picture/indexed_picture.h"

namespace host {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The next frame: the monitor's picture; `changed` is false when it is the same as the frame
  // before it (so it need not be drawn again). May throw HostError.
  virtual void WriteFrame(const IndexedPicture& picture, bool changed) = 0;
  // After the last frame: whatever is still held goes out. May throw HostError.
  virtual void Flush() {}
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // One drawn frame's bytes, in the layout the encoder was told. The encoder may go on reading
  // them until the next WriteFrame returns (a pipe may take pages by reference), so the caller
  // changes them only after that. May throw HostError.
  virtual void WriteFrame(std::span<const uint8_t> bytes) = 0;
};

}  // namespace host
