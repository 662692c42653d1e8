// A new file's exclusive creation under its temporary name, its writing and its publication.
#include "host/files/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "host/host_error.h"
#include "host/posix/fatal_signals.h"
#include "host/posix/write_all.h"

namespace host::files {

namespace {

constexpr char temporaryPrefix[] = ".tarvolink-";
constexpr char temporarySuffix[] = ".partial";
constexpr int nameAttempts = 100;

std::string SystemMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

// Six letters or digits, different at every call and hard to guess; a name taken meanwhile (by
// another run, or planted) only costs another try, as the file is created exclusively.
std::string UnguessableLetters() {
  static uint64_t state = [] {
    std::random_device device;
    return (uint64_t{device()} << 32 | device()) | 1;
  }();
  state ^= state << 13;  // xorshift64
  state ^= state >> 7;
  state ^= state << 17;
  constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters(6, ' ');
  uint64_t bits = state;
  for (char& letter : letters) {
    letter = alphabet[bits % (sizeof alphabet - 1)];
    bits /= sizeof alphabet - 1;
  }
  return letters;
}

// The permissions a new file gets: 0666 less the umask, which can only be read by setting it.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// The user's own plain file with no other name and a new file's permissions: writing it over
// gives what a new file would, and changes nothing anywhere else.
bool MayBeWrittenOver(const struct stat& file) {
  static const uid_t user = ::geteuid();
  return S_ISREG(file.st_mode) && file.st_nlink == 1 && file.st_uid == user &&
         (file.st_mode & 07777) == NewFileMode();
}

}  // namespace

const char* NeverReplaced(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return nullptr;
}

NewFile::NewFile(const std::filesystem::path& directory) {
  CreateIn(directory.empty() ? std::filesystem::path(".") : directory);
}

NewFile::NewFile(const std::filesystem::path& directory, WriteOver old) {
  const std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : directory;
  if (!TakeOver(folder, old.existing)) CreateIn(folder);
}

void NewFile::CreateIn(const std::filesystem::path& folder) {
  int error = EEXIST;
  for (int attempt = 0; attempt < nameAttempts && error == EEXIST; ++attempt) {
    std::filesystem::path name = folder / (temporaryPrefix + UnguessableLetters() + temporarySuffix);
    // Created and registered together, so that no signal can come between and leave it behind.
    // O_EXCL refuses any name that exists, a link included; the umask applies to 0666 as to
    // any new file.
    const posix::FatalSignalsHeld held;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno;
      continue;
    }
    fd_ = UniqueFd(fd);
    struct stat identity {};
    ::fstat(fd, &identity);
    device_ = identity.st_dev;
    inode_ = identity.st_ino;
    temporary_ = std::move(name);
    halfWritten_.Set(temporary_);
    return;
  }
  throw CannotCreate("cannot create a file in " + folder.string() + ": " + SystemMessage(error), error);
}

bool NewFile::TakeOver(const std::filesystem::path& folder, const std::filesystem::path& existing) {
  struct stat there {};
  if (::lstat(existing.c_str(), &there) != 0 || !MayBeWrittenOver(there)) return false;
  // Moved and registered together, as a new file is created: from here an abrupt ending removes it.
  const posix::FatalSignalsHeld held;
  for (int attempt = 0; attempt < nameAttempts && temporary_.empty(); ++attempt) {
    std::filesystem::path name = folder / (temporaryPrefix + UnguessableLetters() + temporarySuffix);
    if (::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      temporary_ = std::move(name);
    } else if (errno != EEXIST) {
      return false;  // gone meanwhile, or a file system without no-replace renames
    }
  }
  if (temporary_.empty()) return false;
  halfWritten_.Set(temporary_);
  // Opened without following a link or waiting on a FIFO, and known by its identity: only the
  // file looked at is written over, whatever was put at its name in between.
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat opened {};
  if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino &&
      MayBeWrittenOver(opened)) {
    fd_ = UniqueFd(fd);
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    writesOver_ = true;
    oldSize_ = static_cast<uint64_t>(opened.st_size);
    return true;
  }
  if (fd >= 0) ::close(fd);
  // Something else: put back where it was, untouched.
  halfWritten_.Clear();
  const std::filesystem::path moved = std::exchange(temporary_, {});
  if (::renameat2(AT_FDCWD, moved.c_str(), AT_FDCWD, existing.c_str(), RENAME_NOREPLACE) != 0) {
    throw HostError("cannot write over " + existing.string() + ": it changed while it was looked at, and putting it back failed (" +
                    SystemMessage(errno) + "): it is at " + moved.string());
  }
  return false;
}

void NewFile::Write(std::span<const uint8_t> bytes, const std::filesystem::path& shownName) {
  if (const int error = posix::WriteAll(fd_.Get(), bytes, posix::WhenFull::Return).error; error != 0) {
    throw HostError("cannot write " + shownName.string() + ": " + SystemMessage(error));
  }
  written_ += bytes.size();
}

void NewFile::Close(const std::filesystem::path& shownName) {
  if (!fd_) return;
  // A file written over ends where the new content does.
  if (writesOver_ && oldSize_ > written_ && ::ftruncate(fd_.Get(), static_cast<off_t>(written_)) != 0) {
    throw HostError("cannot write " + shownName.string() + ": " + SystemMessage(errno));
  }
  const int fd = fd_.Release();
  if (::close(fd) != 0 && errno != EINTR) {
    throw HostError("cannot write " + shownName.string() + ": " + SystemMessage(errno));
  }
}

bool NewFile::NameHoldsTheFile() const {
  struct stat atName {};
  return ::lstat(temporary_.c_str(), &atName) == 0 && atName.st_dev == device_ && atName.st_ino == inode_;
}

bool NewFile::Publish(const std::filesystem::path& target, Replace replace) {
  Close(target);
  if (!NameHoldsTheFile()) {
    halfWritten_.Clear();
    temporary_.clear();  // whatever is at the name now is not ours to publish or remove
    throw HostError("cannot publish " + target.string() +
                    ": its temporary file was moved or replaced while it was written, and is left as it is");
  }
  if (replace == Replace::Always) {
    ReplaceAt(target);
  } else {
    int result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without no-replace renames: a hard link refuses an existing name as well.
      result = ::link(temporary_.c_str(), target.c_str());
      if (result == 0) ::unlink(temporary_.c_str());
    }
    if (result != 0) {
      if (errno == EEXIST) return false;
      throw HostError("cannot publish " + target.string() + ": " + SystemMessage(errno));
    }
  }
  halfWritten_.Clear();
  published_ = true;
  return true;
}

void NewFile::ReplaceAt(const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EEXIST && errno != EINVAL) throw HostError("cannot publish " + target.string() + ": " + SystemMessage(errno));
  // Something is at the name: the two are exchanged in one step, so that what was there is only
  // ever moved, never lost, and it is looked at under the temporary name, where nothing else
  // can put a folder or a device in its place. Held against the fatal signals meanwhile: an
  // abrupt ending removes the temporary name, which may hold what was at the target.
  const posix::FatalSignalsHeld held;
  const char* never = nullptr;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat was {};
    if (::lstat(temporary_.c_str(), &was) == 0) never = NeverReplaced(was.st_mode);
    if (never == nullptr) {
      ::unlink(temporary_.c_str());
      return;
    }
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
      throw HostError("cannot publish " + target.string() + ": " + never + " was there, and putting it back failed (" +
                      SystemMessage(errno) + "): it is at " + temporary_.string());
    }
  } else if (errno == EINVAL || errno == ENOENT) {
    // A file system without exchanging renames (or the name gone meanwhile): looked at first,
    // then replaced.
    struct stat there {};
    if (::lstat(target.c_str(), &there) == 0) never = NeverReplaced(there.st_mode);
    if (never == nullptr) {
      if (::rename(temporary_.c_str(), target.c_str()) == 0) return;
      throw HostError("cannot publish " + target.string() + ": " + SystemMessage(errno));
    }
  } else {
    throw HostError("cannot publish " + target.string() + ": " + SystemMessage(errno));
  }
  throw HostError("cannot publish " + target.string() + ": it is " + std::string(never) +
                  ", and only a file or a link is ever replaced");
}

void NewFile::Discard() {
  if (published_ || temporary_.empty()) return;
  fd_.Close();
  if (NameHoldsTheFile()) ::unlink(temporary_.c_str());
  halfWritten_.Clear();
  temporary_.clear();
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, Replace replace,
                    const char* forceHint) {
  const std::filesystem::path folder = path.parent_path();
  NewFile file = replace == Replace::Always ? NewFile(folder, NewFile::WriteOver{path}) : NewFile(folder);
  file.Write(bytes, path);
  if (!file.Publish(path, replace)) throw HostError(path.string() + " already exists" + forceHint);
}

}  // namespace host::files
