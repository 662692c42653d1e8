// Where a recording's frames go: the ffmpeg encoder, or a test's fake.
#pragma once

#include <cstdint>
#include <span>

namespace host {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // One frame, packed RGB at the recording's frame size, rows from the top. May throw HostError.
  virtual void WriteFrame(std::span<const uint8_t> rgb) = 0;
};

}  // namespace host
