// The program's layers: every #include "..." of the source tree goes to its own folder or to a
// layer beneath, never up and never sideways, and no files include each other round in a circle.
// The compiler holds each library to the folders it sees (CMakeLists.txt, intro_sees); this
// holds the whole tree, folder by folder, to one declared order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/include_line.h"

namespace {

const std::filesystem::path sourceRoot = INTRO_SOURCE_DIR;

// The layers from the bottom up. Each entry is a folder (its own files, not its subfolders) or one
// file named without its extension. An include may go down to a lower layer or stay in its own
// entry; entries of one layer do not see each other.
const std::vector<std::vector<std::string_view>> layers = {
    {"platform"},                                                 // the seam
    {"runtime"},                                                  // the show, from its runtime up
    {"tables"},
    {"display"},
    {"points"},
    {"morph"},
    {"show", "machine"},                                          // the show; the virtual PC beside it
    {"host/environment_variables", "host/host_error", "host/program_name", "host/quoted", "host/front_end_choice",
     "host/window_api", "host/shaders"},                          // the host's words
    {"host/pacing"},
    {"host/posix"},
    {"host/ending"},
    {"host/files"},
    {"host/picture"},
    {"host/png"},
    {"host/hashes", "host/player"},
    {"host/record"},
    {"host/headless", "host/terminal", "host/window", "host/window_module"},  // the front ends
    {"host/command_line"},                                        // the command line
    {"host/main", "web", "tools"},                                // the programs
    {"web/node", "web/page"},
};

// The folders whose files are held to the layers (the tests and benchmarks see everything).
const std::vector<std::string_view> checkedFolders = {"platform", "runtime", "tables", "display", "points", "morph",
                                                      "show",     "machine", "host",   "web",     "tools"};

struct Place {
  std::string entry;
  std::size_t layer;
};

// Where a file of the tree ("host/picture/scaler.h") stands: its own file entry, else its folder's.
std::optional<Place> PlaceOf(std::string_view path) {
  const std::filesystem::path file(path);
  const std::string stem = (file.parent_path() / file.stem()).generic_string();
  const std::string folder = file.parent_path().generic_string();
  for (const std::string& name : {stem, folder}) {
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
      if (std::find(layers[layer].begin(), layers[layer].end(), name) != layers[layer].end()) return Place{name, layer};
    }
  }
  return std::nullopt;
}

// Why `from` may not include `to`, or nothing when it may.
std::optional<std::string> Refusal(std::string_view from, std::string_view to) {
  const std::optional<Place> includer = PlaceOf(from), included = PlaceOf(to);
  if (!includer) return std::string(from) + " is in no layer";
  if (!included) return std::string(to) + " is in no layer";
  if (includer->entry == included->entry || included->layer < includer->layer) return std::nullopt;
  const char* const how = included->layer == includer->layer ? " beside it" : " above it";
  return std::string(from) + " includes " + std::string(to) + ", of " + included->entry + how;
}

// The file an #include "..." line names, if the line is one.
std::optional<std::string> QuotedInclude(std::string_view line) {
  const std::optional<harness::Include> include = harness::IncludeOf(line);
  if (!include || include->angled) return std::nullopt;
  return include->name;
}

// A header and its source are one unit ("runtime/exit"); the units each unit includes.
using UnitGraph = std::map<std::string, std::set<std::string>>;

std::string UnitOf(std::string_view path) {
  const std::filesystem::path file(path);
  return (file.parent_path() / file.stem()).generic_string();
}

// One circle of units that include each other, as "a -> b -> a", or nothing.
std::optional<std::string> Circle(const UnitGraph& graph) {
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::optional<std::string> found;
  const auto visit = [&](const auto& self, const std::string& unit) -> void {
    marks[unit] = Mark::OnPath;
    path.push_back(unit);
    if (const auto edges = graph.find(unit); edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (found) return;
        if (marks[next] == Mark::OnPath) {
          std::string text;
          for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) text += *at + " -> ";
          found = text + next;
          return;
        }
        if (marks[next] == Mark::Unseen) self(self, next);
      }
    }
    path.pop_back();
    marks[unit] = Mark::Done;
  };
  for (const auto& [unit, edges] : graph) {
    if (!found && marks[unit] == Mark::Unseen) visit(visit, unit);
  }
  return found;
}

TEST(Layers, TheCheckRefusesAnIncludeUpOrSidewaysAndFindsACircle) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"show/show.cpp", "display/frame.h", true},
      {"display/frame.h", "display/palette.h", true},
      {"host/record/recording.cpp", "show/show_facts.h", true},
      {"host/files/new_file.h", "host/posix/unique_fd.h", true},
      {"host/command_line/options.h", "host/window/window_settings.h", true},
      {"display/frame.h", "show/show_facts.h", false},                 // up
      {"host/record/recording.cpp", "host/command_line/option_values.h", false},  // up
      {"host/window_module/sdl_window.h", "host/window/module_window.h", false},  // beside
      {"show/show.cpp", "machine/machine.h", false},                   // beside
      {"tests/host/player_test.cpp", "host/player/player.h", false},   // no layer
  };
  for (const auto& c : cases) EXPECT_EQ(!Refusal(c.from, c.to), c.allowed) << c.from << " -> " << c.to;

  EXPECT_EQ(QuotedInclude("  #  include \"host/posix/write_all.h\"  // all of it"), "host/posix/write_all.h");
  EXPECT_FALSE(QuotedInclude("#include <unistd.h>"));
  EXPECT_FALSE(QuotedInclude("// #include \"show/show.h\""));

  const UnitGraph circle = {{"runtime/console", {"runtime/exit", "platform/runtime"}}, {"runtime/exit", {"runtime/console"}}};
  EXPECT_EQ(Circle(circle), "runtime/console -> runtime/exit -> runtime/console");
  const UnitGraph line = {{"runtime/console", {"runtime/exit"}}, {"runtime/exit", {"runtime/break_vector"}}};
  EXPECT_FALSE(Circle(line));
}

TEST(Layers, EveryIncludeOfTheTreeGoesDownAndNoneGoesRound) {
  std::vector<std::string> refused;
  UnitGraph units;
  int includes = 0;
  for (const std::string_view folder : checkedFolders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      const std::string name = entry.path().lexically_relative(sourceRoot).generic_string();
      std::ifstream file(entry.path());
      ASSERT_TRUE(file) << entry.path();
      units[UnitOf(name)];
      int number = 0;
      for (std::string line; std::getline(file, line);) {
        ++number;
        const std::optional<std::string> included = QuotedInclude(line);
        if (!included) continue;
        ++includes;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (!std::filesystem::is_regular_file(sourceRoot / *included)) {
          refused.push_back(where + '"' + *included + "\" is no file of the tree (an include names it from the top)");
          continue;
        }
        if (const auto why = Refusal(name, *included)) refused.push_back(where + *why);
        if (UnitOf(*included) != UnitOf(name)) units[UnitOf(name)].insert(UnitOf(*included));
      }
    }
  }
  EXPECT_GT(includes, 400);  // the whole tree was read: a wrong root cannot pass
  for (const std::string& why : refused) ADD_FAILURE() << why;
  if (const auto circle = Circle(units)) ADD_FAILURE() << "files include each other round: " << *circle;
}

}  // namespace
