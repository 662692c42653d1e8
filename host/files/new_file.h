// Files written whole or not at all: each is written under a hidden temporary name of its own in
// the folder it belongs to, and published under its real name only once it is complete.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/ending/abrupt_ending.h"
#include "host/host_error.h"
#include "host/posix/unique_fd.h"

namespace host::files {

// Whether publishing may take the place of what is already at the name.
enum class Replace {
  Never,   // a file, link or anything else at the name stays, and publishing fails
  Always,  // it is replaced; a symbolic link there is itself replaced, never followed
};

// What is at a name that publishing never replaces, by its mode: "a directory", "a device", "a
// FIFO", "a socket"; nullptr for a file or a symbolic link, which may be replaced.
const char* NeverReplaced(mode_t mode);

// The temporary file could not be created in its folder; `error` says why (an errno value).
class CannotCreate : public HostError {
 public:
  CannotCreate(const std::string& what, int errorNumber) : HostError(what), error(errorNumber) {}
  int error;
};

// A new file in `directory`, created exclusively under a hidden temporary name (".tarvolink-XXXXXX"
// plus ".partial": short, so that any name the folder allows can be published) that no link can
// redirect. Until it is published, destroying it (or an abrupt ending) removes it, so a name in
// the folder only ever holds a whole file. Throws CannotCreate naming the folder when it cannot
// be created.
class NewFile {
 public:
  static constexpr std::size_t temporaryNameLength = 25;  // bytes of ".tarvolink-XXXXXX.partial"

  explicit NewFile(const std::filesystem::path& directory);

  // A file at a name in the folder, to be written over by the new one.
  struct WriteOver {
    const std::filesystem::path& existing;
  };
  // The file at `old.existing` (in `directory`) itself, when it is the user's own plain file with
  // no other link and the permissions a new file gets: moved to the temporary name and written
  // again from its start, so that the file system neither frees its blocks nor allocates new
  // ones (on ext4 with online discard, freeing a small file's blocks costs more than writing it,
  // and replacing a name makes ext4 flush the new file). The name is then free, and publishing
  // takes it as a new one. Whatever else is there stays as it is, and a new file is made as
  // above. Until published it is a temporary like any other: destroying it or an abrupt ending
  // removes it, and what the name held then is gone. A reader that still holds the old file
  // open sees it written over.
  NewFile(const std::filesystem::path& directory, WriteOver old);
  ~NewFile() { Discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Whether the file is the one that was at WriteOver's name.
  bool WritesOver() const { return writesOver_; }

  // The temporary name, for messages and tests: writers are handed Descriptor, since in a folder
  // others may write to the name can be made to lead elsewhere.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // The open file, for writing; closed by Close or Publish.
  int Descriptor() const { return fd_.Get(); }

  // Writes all of `bytes` at the current offset. Throws HostError naming `shownName`.
  void Write(std::span<const uint8_t> bytes, const std::filesystem::path& shownName);
  // Closes the descriptor, checking the close: some file systems report a full disk only there.
  // Throws HostError naming `shownName`.
  void Close(const std::filesystem::path& shownName);

  // Closes the file (if still open) and gives it the name `target`, in the same folder. Returns
  // false, with the file still unpublished, when `replace` is Never and something is at `target`.
  // A file or a link at `target` is replaced only with Replace::Always; anything else there (a
  // folder, a device, a FIFO, a socket) never is, even when it appeared a moment before: it is
  // put back where it was and HostError says what it is.
  // A temporary name that no longer holds this file (moved away, another file put there) is
  // neither published nor removed: HostError. Throws HostError for any other failure.
  bool Publish(const std::filesystem::path& target, Replace replace);

  // Removes the temporary file, unless it was published (or its name holds another file now).
  void Discard();

 private:
  void CreateIn(const std::filesystem::path& folder);
  bool TakeOver(const std::filesystem::path& folder, const std::filesystem::path& existing);
  bool NameHoldsTheFile() const;
  // Publish with Replace::Always, from the closed file.
  void ReplaceAt(const std::filesystem::path& target);

  std::filesystem::path temporary_;
  dev_t device_ = 0;  // the file's identity, to know it at its name again
  ino_t inode_ = 0;
  UniqueFd fd_;
  ending::HalfWrittenName halfWritten_;
  bool published_ = false;
  bool writesOver_ = false;
  uint64_t written_ = 0;  // bytes written, where a file written over ends
  uint64_t oldSize_ = 0;  // the size of a file written over when it was taken
};

// Writes `bytes` as the file `path`, whole or not at all (see NewFile). Without Replace::Always,
// an existing name is an error: "PATH already exists" with `forceHint` after it; with it, the file
// there is written over when it may be (NewFile::WriteOver). Throws HostError.
void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, Replace replace,
                    const char* forceHint = "");

}  // namespace host::files
