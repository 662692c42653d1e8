// The checks of a name before a file is written for it: its length and what is there.
#include "host/files/publishable_name.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/host_error.h"
#include "host/quoted.h"

namespace host::files {

namespace {

// The longest component the folder takes (its file system's limit), NAME_MAX where it cannot say.
std::size_t LongestComponent(const std::filesystem::path& folder) {
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

void CheckLength(const std::filesystem::path& path) {
  const std::size_t longest = LongestComponent(path.parent_path());
  for (const std::filesystem::path& component : path) {
    if (component.native().size() > longest) {
      throw HostError(Quoted(path.native()) + " has a name of " + std::to_string(component.native().size()) +
                      " bytes, longer than the " + std::to_string(longest) + " its folder allows");
    }
  }
  // The temporary beside it (NewFile's name, 25 bytes) must fit the system's limit as well.
  const std::size_t temporaryLength = path.parent_path().native().size() + 1 + NewFile::temporaryNameLength;
  if (path.native().size() >= PATH_MAX || temporaryLength >= PATH_MAX) {
    throw HostError(Quoted(path.native()) + " is a path longer than the " + std::to_string(PATH_MAX - 1) +
                    " bytes the system takes");
  }
}

}  // namespace

void CheckPublishable(const std::filesystem::path& path, Replace replace, std::string_view forceHint) {
  CheckLength(path);
  struct stat atName {};
  if (::lstat(path.c_str(), &atName) != 0) return;  // nothing there, or a folder the file's creation names
  if (const char* kind = NeverReplaced(atName.st_mode)) {
    throw HostError(Quoted(path.native()) + " is " + kind + ", and only a file or a link is ever replaced");
  }
  if (replace == Replace::Never) throw HostError(Quoted(path.native()) + " already exists" + std::string(forceHint));
}

}  // namespace host::files
