// The recording's output file: written under a temporary name beside it and renamed into place
// only when complete, so a failed or interrupted recording never leaves a file looking finished.
#pragma once

#include <filesystem>

namespace host {

class OutputFile {
 public:
  // Refuses an existing `target` unless `overwrite`, and a directory always; creates the empty
  // temporary file in the target's directory (proving it writable). Throws HostError.
  OutputFile(std::filesystem::path target, bool overwrite);
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& Temporary() const { return temporary_; }

  // Renames the temporary file to the target; without `overwrite`, never over a file that has
  // appeared there meanwhile. Throws HostError.
  void Commit();

  // Removes the temporary file, unless committed.
  void Discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool overwrite_;
  bool committed_ = false;
};

}  // namespace host
