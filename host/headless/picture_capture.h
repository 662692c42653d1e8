// One moment of the show as a PNG at any size and scale, with no window: for the pictures in
// docs/ and for anyone who wants a frame at the size of their screen.
#pragma once

#include <cstdint>
#include <filesystem>

#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"
#include "host/files/new_file.h"
#include "machine/front_end.h"

namespace host {

// What the monitor showed at the first refresh at or after `moment` (virtual time), drawn in
// `scale` at 4:3, the largest that fits `size`, centred on black, and written as an RGB PNG of
// `size` to `path` (written whole; a file there is replaced only with Replace::Always). There it
// ends the program with exit code 0; a moment after the program's end shows its final screen, the text
// cursor as it blinked then. Never waits for the wall clock. A file that cannot be written throws
// host::HostError naming it.
class PictureCapture final : public machine::FrontEnd {
 public:
  PictureCapture(std::filesystem::path path, machine::Tick moment, Size size, Scale scale,
               files::Replace replace = files::Replace::Never);

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  bool Written() const { return written_; }

  // Its closing line on standard error once written: "tarvolink: wrote FILE: 1600x1200, 812.3 kB".
  void ReportWritten() const;

 private:
  void Write(const machine::Vga& vga, uint64_t refresh);

  std::filesystem::path path_;
  machine::Tick moment_;
  Size size_;
  Scale scale_;
  files::Replace replace_;
  uint64_t lastRefresh_ = 0;
  bool written_ = false;
  std::uintmax_t bytesWritten_ = 0;
};

}  // namespace host
