// The output file's temporary name, its creation and its rename into place.
#include "host/record/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_error.h"

namespace host {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ExistsMessage(const std::filesystem::path& target) {
  return Quoted(target) + " already exists (pass --force to overwrite it)";
}

// The permissions a newly created file gets under the process's umask, which mkstemp ignores.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, bool overwrite)
    : target_(std::move(target)), overwrite_(overwrite) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(target_, error);
  if (std::filesystem::is_directory(status)) throw host::HostError(Quoted(target_) + " is a directory");
  if (std::filesystem::exists(std::filesystem::symlink_status(target_, error)) && !overwrite_) {
    throw host::HostError(ExistsMessage(target_));
  }

  std::filesystem::path directory = target_.parent_path();
  if (directory.empty()) directory = ".";
  std::string hiddenName = ".";
  hiddenName.append(target_.filename().string()).append(".partial-XXXXXX");
  const std::string pattern = (directory / hiddenName).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    throw host::HostError("cannot write the recording into " + Quoted(directory) + ": " + std::strerror(errno));
  }
  ::fchmod(fd, NewFileMode());
  ::close(fd);
  temporary_ = name.data();
}

void OutputFile::Discard() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::Commit() {
  int result = 0;
  if (overwrite_) {
    result = ::rename(temporary_.c_str(), target_.c_str());
  } else {
    result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without no-replace renames: a hard link refuses an existing name as well.
      result = ::link(temporary_.c_str(), target_.c_str());
      if (result == 0) ::unlink(temporary_.c_str());
    }
  }
  if (result != 0) {
    if (errno == EEXIST) throw host::HostError(ExistsMessage(target_));
    throw host::HostError("cannot move the finished recording to " + Quoted(target_) + ": " + std::strerror(errno));
  }
  committed_ = true;
}

}  // namespace host
