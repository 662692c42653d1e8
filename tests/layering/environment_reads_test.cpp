// The environment is read in one place: Environment() over the table of host/environment_variables.h.
// Every other file of the program's sources is read for a raw read (getenv and its kin, environ),
// outside its comments and literals; the options page lists the table's variables, no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/environment_variables.h"

namespace {

const std::filesystem::path sourceRoot = INTRO_SOURCE_DIR;

// The program's sources (the tests and the benchmarks read what they like).
const std::vector<std::string_view> programFolders = {"platform", "runtime", "tables", "display", "points", "morph",
                                                      "show",     "machine", "host",   "web",     "tools"};
constexpr std::string_view theOneReader = "host/environment_variables.h";

// The names that read the environment past the table: the C library's, SDL's own getter, and a
// hint, which SDL takes from the environment.
const std::set<std::string_view> rawReads = {"getenv", "secure_getenv", "environ", "__environ", "SDL_getenv",
                                             "SDL_GetHint"};

bool IdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The run of identifier characters that ends just before `end`.
std::string_view WordBefore(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && IdentifierCharacter(text[start - 1])) --start;
  return text.substr(start, end - start);
}

bool StartsWithDigit(std::string_view word) {
  return !word.empty() && std::isdigit(static_cast<unsigned char>(word.front())) != 0;
}

// The text with its comments and its string and character literals blanked out, its line breaks
// kept, so what is left is code and its lines keep their numbers.
std::string CodeOnly(std::string_view text) {
  std::string code(text);
  const auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < code.size(); ++i) {
      if (code[i] != '\n') code[i] = ' ';
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (text.substr(i, 2) == "//") {
      const std::size_t end = std::min(text.find('\n', i), text.size());
      blank(i, end);
      i = end;
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t close = text.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 2;
      blank(i, end);
      i = end;
    } else if (c == '"' && WordBefore(text, i).ends_with('R')) {  // R"tag( ... )tag"
      const std::size_t open = std::min(text.find('(', i), text.size());
      std::string closing(1, ')');
      closing.append(text.substr(i + 1, open - i - 1));
      closing.push_back('"');
      const std::size_t close = text.find(closing, open);
      const std::size_t end = close == std::string_view::npos ? text.size() : close + closing.size();
      blank(i, end);
      i = end;
    } else if (c == '\'' && StartsWithDigit(WordBefore(text, i))) {
      ++i;  // a digit separator: 86'400
    } else if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2u : 1u;
      blank(i, end + 1);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return code;
}

struct RawRead {
  int line;
  std::string name;
};

// The raw reads of the environment in a file's text, each with its line.
std::vector<RawRead> RawReads(std::string_view text) {
  const std::string code = CodeOnly(text);
  std::vector<RawRead> found;
  int line = 1;
  std::size_t i = 0;
  while (i < code.size()) {
    if (code[i] == '\n') ++line;
    if (!IdentifierCharacter(code[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < code.size() && IdentifierCharacter(code[end])) ++end;
    const std::string_view word = std::string_view(code).substr(i, end - i);
    if (!StartsWithDigit(word) && rawReads.contains(word)) {
      found.push_back({line, std::string(word)});
    }
    i = end;
  }
  return found;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(EnvironmentReads, TheCheckFindsARawReadInCodeAndNotInCommentsOrLiterals) {
  const struct {
    const char* text;
    std::vector<std::string> found;  // the names found, in order
  } cases[] = {
      {"const char* home = std::getenv(\"HOME\");", {"getenv"}},
      {"const char* home = getenv(\"HOME\");", {"getenv"}},
      {"auto* p = ::secure_getenv(\"PATH\");", {"secure_getenv"}},
      {"spawn(argv, environ);", {"environ"}},
      {"for (char** e = __environ; *e; ++e) {}", {"__environ"}},
      {"if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {}", {"SDL_GetHint"}},
      {"x = SDL_getenv(\"DISPLAY\");\ny = getenv(\"TERM\");", {"SDL_getenv", "getenv"}},
      {"// getenv(\"HOME\") would do, but", {}},
      {"/* environ\n   getenv */ int a;", {}},
      {"const char* what = \"getenv and environ\";", {}},
      {"const char c = '\\''; auto s = \"\\\" getenv\";", {}},
      {"auto raw = R\"(getenv(\"HOME\") )\";", {}},
      {"auto raw = R\"tag(\")\" getenv )tag\";", {}},
      {"int n = 86'400; auto v = getenv(\"TZ\");", {"getenv"}},
      {"SecondsFromEnvironment(v); environment_; myenviron; getenvironment();", {}},
      {"SDL_SetHint(SDL_HINT_VIDEODRIVER, \"x11\");", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const RawRead& read : RawReads(c.text)) names.push_back(read.name);
    EXPECT_EQ(names, c.found) << c.text;
  }
  const std::vector<RawRead> lines = RawReads("int a;\n// getenv\nauto* b = \"\n\";\nauto t = getenv(\"TERM\");\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, 5);
}

TEST(EnvironmentReads, OnlyTheTableReadsTheEnvironment) {
  int files = 0;
  bool readerSeen = false;
  for (const std::string_view folder : programFolders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp" && extension != ".c" && extension != ".cc") continue;
      const std::string name = entry.path().lexically_relative(sourceRoot).generic_string();
      ++files;
      const std::vector<RawRead> reads = RawReads(Read(entry.path()));
      if (name == theOneReader) {
        readerSeen = !reads.empty();
        continue;
      }
      for (const RawRead& read : reads) {
        ADD_FAILURE() << name << ":" << read.line << ": " << read.name
                      << " reads the environment: read it with host::Environment() (host/environment_variables.h)";
      }
    }
  }
  EXPECT_GT(files, 200);  // the whole tree was read: a wrong root cannot pass
  EXPECT_TRUE(readerSeen) << theOneReader << " reads the environment itself";
}

TEST(EnvironmentReads, TheTableNamesEachVariableOnceWithOneLineOfHelp) {
  std::set<std::string_view> names;
  for (const host::EnvironmentVariableDescription& variable : host::environmentVariables) {
    EXPECT_TRUE(names.insert(variable.name).second) << variable.name << " twice";
    EXPECT_FALSE(variable.where.empty()) << variable.name;
    EXPECT_FALSE(variable.help.empty()) << variable.name;
    EXPECT_EQ(variable.help.find('\n'), std::string_view::npos) << variable.name;
    EXPECT_TRUE(variable.help.ends_with('.')) << variable.name;
  }
}

// The options page's table of the environment: its rows' first cells, `NAME`.
std::vector<std::string> DocumentedVariables(std::string_view page) {
  std::vector<std::string> names;
  const std::size_t heading = page.find("\n## The environment\n");
  if (heading == std::string_view::npos) return names;
  std::istringstream lines{std::string(page.substr(heading + 1))};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line) && !line.starts_with("#")) {
    if (!line.starts_with("| `")) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
  }
  return names;
}

TEST(EnvironmentReads, TheOptionsPageListsTheTablesVariablesInItsOrder) {
  EXPECT_EQ(DocumentedVariables("# x\n\n## The environment\n\n| variable | where | meaning |\n|---|---|---|\n"
                                "| `TERM` | the terminal | its type |\n| `HOME` | the settings file | home |\n\n## Next\n"
                                "| `PATH` | no | no |\n"),
            (std::vector<std::string>{"TERM", "HOME"}));
  std::vector<std::string> table;
  for (const host::EnvironmentVariableDescription& variable : host::environmentVariables) table.push_back(variable.name);
  EXPECT_EQ(DocumentedVariables(Read(sourceRoot / "docs/options.md")), table);
}

}  // namespace
