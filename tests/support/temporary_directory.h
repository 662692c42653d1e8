// A fresh directory for one test, removed with everything in it when the test is done.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace scratch {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names of the entries of `directory`, sorted.
std::vector<std::string> SortedNames(const std::filesystem::path& directory);

// The whole content of a file.
std::string ReadWholeFile(const std::filesystem::path& path);

// What a run may find at a name it is to write, that is not a file: made in a scratch folder
// (never in the real /dev), and known again afterwards.
enum class NotAFile { Device, Fifo, Socket, Directory };

// "Device", "Fifo", ...: for test names.
const char* NameOf(NotAFile kind);

// Makes one at `path`; false, with `whyNot` said, where this user cannot (a device needs root).
bool Make(NotAFile kind, const std::filesystem::path& path, std::string& whyNot);

// Whether `path` itself (not followed) is still one of `kind`.
bool Is(NotAFile kind, const std::filesystem::path& path);

}  // namespace scratch
