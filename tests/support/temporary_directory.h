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

}  // namespace scratch
