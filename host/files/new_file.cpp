// A new file's exclusive creation under its temporary name, its writing and its publication.
#include "host/files/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_error.h"

namespace host::files {

namespace {

constexpr char temporaryStem[] = ".intro-XXXXXX";
constexpr char temporarySuffix[] = ".partial";

std::string SystemMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

// The permissions a newly created file gets under the process's umask, which mkostemps ignores.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

NewFile::NewFile(const std::filesystem::path& directory) {
  const std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : directory;
  const std::string pattern = (folder / (std::string(temporaryStem) + temporarySuffix)).native();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Created and registered together, so that no signal can come between and leave it behind.
  ending::FatalSignalsHeld held;
  const int fd = ::mkostemps(name.data(), static_cast<int>(sizeof temporarySuffix - 1), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    const int error = errno;
    throw CannotCreate("cannot create a file in " + folder.string() + ": " + SystemMessage(error), error);
  }
  fd_ = UniqueFd(fd);
  temporary_ = name.data();
  halfWritten_.Set(temporary_);
  ::fchmod(fd, NewFileMode());
}

void NewFile::Write(std::span<const uint8_t> bytes, const std::filesystem::path& shownName) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw HostError("cannot write " + shownName.string() + ": " + SystemMessage(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void NewFile::Close(const std::filesystem::path& shownName) {
  if (!fd_) return;
  const int fd = fd_.Release();
  if (::close(fd) != 0 && errno != EINTR) {
    throw HostError("cannot write " + shownName.string() + ": " + SystemMessage(errno));
  }
}

bool NewFile::Publish(const std::filesystem::path& target, Replace replace) {
  Close(target);
  int result = 0;
  if (replace == Replace::Always) {
    result = ::rename(temporary_.c_str(), target.c_str());
  } else {
    result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without no-replace renames: a hard link refuses an existing name as well.
      result = ::link(temporary_.c_str(), target.c_str());
      if (result == 0) ::unlink(temporary_.c_str());
    }
  }
  if (result != 0) {
    if (errno == EEXIST && replace == Replace::Never) return false;
    throw HostError("cannot publish " + target.string() + ": " + SystemMessage(errno));
  }
  halfWritten_.Clear();
  published_ = true;
  return true;
}

void NewFile::Discard() {
  if (published_ || temporary_.empty()) return;
  fd_.Close();
  ::unlink(temporary_.c_str());
  halfWritten_.Clear();
  temporary_.clear();
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, Replace replace,
                    const char* forceHint) {
  NewFile file(path.parent_path());
  file.Write(bytes, path);
  if (!file.Publish(path, replace)) throw HostError(path.string() + " already exists" + forceHint);
}

}  // namespace host::files
