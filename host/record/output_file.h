// The recording's output file: written under a short temporary name beside it (host/files/) and
// given its name only when complete, so a failed or interrupted recording never leaves a file
// looking finished, and no name the folder allows is too long for the temporary one.
#pragma once

#include <filesystem>
#include <optional>

#include "host/files/new_file.h"

namespace host {

class OutputFile {
 public:
  // Refuses an existing `target` unless `overwrite`, and anything but a file or a link always (a
  // folder, a device, a FIFO, a socket), and a name too long to publish; creates the empty
  // temporary file in the target's directory (proving it writable), and keeps it open. Throws
  // HostError.
  OutputFile(std::filesystem::path target, bool overwrite);

  const std::filesystem::path& Target() const { return target_; }
  // The temporary file, open for writing: the writers are handed it, and never open it by name.
  int Descriptor() const { return file_->Descriptor(); }

  // Gives the temporary file the target's name; without `overwrite`, never over a file that has
  // appeared there meanwhile, and with it, a link there is replaced, not followed. Throws HostError.
  void Commit();

  // Removes the temporary file, unless committed.
  void Discard() { file_->Discard(); }

 private:
  std::filesystem::path target_;
  bool overwrite_;
  std::optional<files::NewFile> file_;
};

}  // namespace host
