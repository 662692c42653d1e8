// The frame capture front end: every whole-screen write as its own indexed PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/files/new_file.h"
#include "host/picture/indexed_picture.h"
#include "machine/front_end.h"

namespace host {

// Writes DIR/frame-00001.png onward, one for each present and for the flash's copy, in order:
// the 320 × 200 palette indices as an 8-bit indexed PNG with the DAC as it is at that moment.
// It never waits for the wall clock. Each file is written whole under a temporary name and then
// published (host/files/), so only whole frames are ever found there; a frame already there is
// an error unless `replace` says Always, and a link in its place is replaced, never followed.
// Any failure to create, write or close a file throws host::HostError naming the path, so a run
// never ends in success over a partial capture.
class FrameCapture final : public machine::FrontEnd {
 public:
  // Creates `directory` (and its parents) if missing.
  explicit FrameCapture(std::filesystem::path directory, files::Replace replace = files::Replace::Never);

  void ScreenWritten(const machine::Vga& vga, machine::Tick now) override;

  std::size_t FramesWritten() const { return framesWritten_; }
  std::uintmax_t BytesWritten() const { return bytesWritten_; }  // of all the frames' files

  // Its closing line on standard error: "tarvolink: wrote DIR: 4211 frames, 8.6 MB".
  void ReportWritten() const;

  // The file of frame `number`, counted from 1.
  std::filesystem::path FramePath(std::size_t number) const;

 private:
  std::filesystem::path directory_;
  files::Replace replace_;
  std::size_t framesWritten_ = 0;
  std::uintmax_t bytesWritten_ = 0;
  IndexedPicture picture_;        // the frame being written
  std::vector<uint8_t> encoded_;  // its PNG, the room reused from frame to frame
};

}  // namespace host
