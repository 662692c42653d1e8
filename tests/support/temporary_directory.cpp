// Fresh directories for tests, made with mkdtemp under the system's temporary directory.
#include "tests/support/temporary_directory.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace scratch {

// Gives tests a directory of their own and helpers to fill and inspect it. The constructor makes
// the directory and the destructor removes it, so paths inside are good only while the object
// lives. Make creates a special file or directory at a path, and Is checks later, from the path's
// own type, that it has not been replaced.
TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvolink-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so `pattern` holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // The error_code overload reports a failed removal here instead of throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> SortedNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  // Directory iteration has no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* NameOf(NotAFile kind) {
  switch (kind) {
    case NotAFile::Device: return "Device";
    case NotAFile::Fifo: return "Fifo";
    case NotAFile::Socket: return "Socket";
    case NotAFile::Directory: return "Directory";
  }
  return "?";
}

bool Make(NotAFile kind, const std::filesystem::path& path, std::string& whyNot) {
  int result = -1;
  switch (kind) {
    case NotAFile::Device: result = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)); break;  // as /dev/null
    case NotAFile::Fifo: result = ::mkfifo(path.c_str(), 0666); break;
    case NotAFile::Directory: result = ::mkdir(path.c_str(), 0777); break;
    case NotAFile::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // `>=` leaves room for the terminating zero, which the memcpy below does not copy: it comes
      // from the zeroed address.
      if (path.native().size() >= sizeof address.sun_path) {
        whyNot = "the socket's path is too long";
        return false;
      }
      std::memcpy(address.sun_path, path.c_str(), path.native().size());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      // bind is what creates the file, and the file stays after the descriptor is closed.
      result = fd < 0 ? -1 : ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      // close may change errno, which the message below still needs.
      const int error = errno;
      if (fd >= 0) ::close(fd);
      errno = error;
      break;
    }
  }
  if (result != 0) whyNot = std::string("cannot make a ") + NameOf(kind) + ": " + std::strerror(errno);
  return result == 0;
}

bool Is(NotAFile kind, const std::filesystem::path& path) {
  struct stat status {};
  // A missing path gives false, and lstat makes a symbolic link count as none of the kinds.
  if (::lstat(path.c_str(), &status) != 0) return false;
  switch (kind) {
    case NotAFile::Device: return S_ISCHR(status.st_mode);
    case NotAFile::Fifo: return S_ISFIFO(status.st_mode);
    case NotAFile::Socket: return S_ISSOCK(status.st_mode);
    case NotAFile::Directory: return S_ISDIR(status.st_mode);
  }
  return false;
}

}  // namespace scratch
