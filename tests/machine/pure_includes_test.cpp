// The machine and the show use the C++ standard library alone: every #include in their folders
// names a C++ standard header or one of their own files, never an operating system's header or
// the host's, so they build unchanged where there is no terminal, signal or thread.
#include <gtest/gtest.h>

#include "tests/support/include_line.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the sources of the machine and the show as text and reports each include that is neither a
// C++ standard header nor an existing file in their own folders. IncludeOf turns a line into an
// Include or nothing, and Refusal judges it and gives the reason. One test checks that judgement
// on sample lines, and the other applies it to the real folders below this root, which the build
// supplies as a macro.
const std::filesystem::path sourceRoot = INTRO_SOURCE_DIR;

// The folders that make up the machine and the show.
const std::set<std::string> pureFolders = {"machine", "show",    "display",  "tables",
                                           "points",  "morph",   "runtime",  "platform"};

// C library headers are listed only in their C++ form, so cstdint passes and stdint.h is refused.
// A standard header missing from this list is refused too, and has to be added before the sources
// may use it.
const std::set<std::string> standardHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "complex", "concepts",
    "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
    "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception", "execution", "filesystem", "format",
    "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream",
    "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new",
    "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator",
    "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept", "stop_token",
    "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple", "type_traits",
    "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
    "version"};

using harness::Include;
using harness::IncludeOf;

// Why the include is not allowed, or nothing when it is.
std::optional<std::string> Refusal(const Include& include) {
  if (include.angled) {
    if (standardHeaders.count(include.name) != 0) return std::nullopt;
    return "<" + include.name + "> is not a C++ standard header";
  }
  const std::filesystem::path path(include.name);
  // The first part of the path decides: "machine/vga.h" gives machine, while "unistd.h" gives the
  // file name itself, which is no folder in the set. An empty name has no first part to read, so
  // it is treated as an empty folder name.
  const std::string folder = path.begin() == path.end() ? "" : path.begin()->string();
  if (pureFolders.count(folder) == 0) return '"' + include.name + "\" is outside the machine and the show";
  // The right folder is not enough; the path is looked up from the source root, so a name that
  // matches no file is refused.
  if (!std::filesystem::is_regular_file(sourceRoot / path)) return '"' + include.name + "\" is no file of theirs";
  return std::nullopt;
}

TEST(PureIncludes, TheCheckTellsStandardAndOwnHeadersFromTheRest) {
  const struct {
    const char* line;
    bool allowed;
  } cases[] = {
      {"#include <cstdint>", true},
      {"  #  include <string_view>  // text", true},
      {"#include \"platform/runtime.h\"", true},
      {"#include \"machine/vga.h\"", true},
      {"#include <unistd.h>", false},
      {"#include <signal.h>", false},
      {"#include <stdint.h>", false},
      {"#include <SDL2/SDL.h>", false},
      {"#include \"host/posix/posix_host.h\"", false},
      {"#include \"machine/no_such_header.h\"", false},
      {"#include \"unistd.h\"", false},
  };
  for (const auto& c : cases) {
    const std::optional<Include> include = IncludeOf(c.line);
    // Every sample must parse as an include, or reading the optional on the next line would be
    // invalid.
    ASSERT_TRUE(include) << c.line;
    EXPECT_EQ(!Refusal(*include), c.allowed) << c.line;
  }
  EXPECT_FALSE(IncludeOf("// #include <unistd.h> is what we avoid"));
}

TEST(PureIncludes, TheMachineAndTheShowIncludeOnlyStandardAndTheirOwnHeaders) {
  std::vector<std::string> refused;
  std::set<std::string> foldersSeen;
  int includes = 0;
  for (const std::string& folder : pureFolders) {
    // This does not descend into subfolders, so sources placed deeper in one of these folders
    // would go unchecked.
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      std::ifstream file(entry.path());
      ASSERT_TRUE(file) << entry.path();
      const std::string name = (std::filesystem::path(folder) / entry.path().filename()).string();
      int number = 0;
      for (std::string line; std::getline(file, line);) {
        // Counted before lines without an include are skipped, so the reported number is the
        // line's place in the file.
        ++number;
        const std::optional<Include> include = IncludeOf(line);
        if (!include) continue;
        ++includes;
        foldersSeen.insert(folder);
        if (const auto why = Refusal(*include)) refused.push_back(name + ":" + std::to_string(number) + ": " + *why);
      }
    }
  }
  EXPECT_EQ(foldersSeen, pureFolders);  // every folder was read: a wrong root cannot pass
  // Guards against a parser that recognises almost nothing, which would leave no refusals and
  // pass.
  EXPECT_GT(includes, 100);
  // Refusals are reported after the whole scan, so one run lists them all.
  for (const std::string& why : refused) ADD_FAILURE() << why;
}

}  // namespace
