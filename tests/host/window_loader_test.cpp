// Finding and loading the window module: beside the program in the build tree, in the installed
// tree's module folder otherwise; one of another version, or no module at all, is refused with a
// message that says which and where.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_error.h"
#include "host/window/window_loader.h"
#include "tests/support/temporary_directory.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Checks the two steps that bring in the window module: FindWindowModule picks a path from the
// places listed for a program folder, and LoadWindowModule opens it and checks its version. Both
// report failure by throwing HostError, whose text is matched in parts. The loading tests use
// libraries whose paths are set at build time, while the search tests need only files of the right
// name. RefusalOf turns a refusal into its message, and an accepted module into a text that none
// of the expectations match.
std::string RefusalOf(const char* path) {
  try {
    host::LoadWindowModule(path);
  } catch (const host::HostError& error) {
    return error.what();
  }
  return "(taken)";
}

TEST(WindowLoader, TakesTheModuleBuiltBesideTheProgram) {
  EXPECT_EQ(host::LoadWindowModule(INTRO_WINDOW_MODULE_PATH).version, uint32_t{INTRO_WINDOW_MODULE_VERSION});
}

TEST(WindowLoader, RefusesAModuleOfAnotherVersionNamingBothAndThePath) {
  // The expected text is built from the current version, so it follows a version change as long as
  // the other module stays exactly one ahead.
  const std::string expected = std::string(OTHER_VERSION_MODULE_PATH) + ": a window module of version " +
                               std::to_string(INTRO_WINDOW_MODULE_VERSION + 1) + ", but this program needs version " +
                               std::to_string(INTRO_WINDOW_MODULE_VERSION);
  EXPECT_THAT(RefusalOf(OTHER_VERSION_MODULE_PATH), HasSubstr(expected));
}

// Two separate failures: a library that opens but lacks the entry, and a file that cannot be
// opened. Each message must still name the path.
TEST(WindowLoader, RefusesALibraryWithoutTheEntryAndAMissingFile) {
  EXPECT_THAT(RefusalOf(NO_ENTRY_MODULE_PATH),
              AllOf(HasSubstr(NO_ENTRY_MODULE_PATH), HasSubstr("not the window module")));
  EXPECT_THAT(RefusalOf("/nonexistent/tarvolink-window.so"),
              AllOf(HasSubstr("cannot load the window"), HasSubstr("/nonexistent/tarvolink-window.so")));
}

// A program folder, bin/ of a tree whose root is a scratch folder, and the module placed in the
// build tree's place, the installed tree's, both or neither.
struct ModuleLayout {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  bool beside;
  bool installed;
};

class WindowModuleSearch : public ::testing::TestWithParam<ModuleLayout> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(programFolder);
    // The places are asked for, not spelled out, because the library folder's name can vary by
    // platform. If the count is wrong, the assertion ends SetUp and GoogleTest skips the test
    // body.
    const std::vector<std::filesystem::path> places = host::WindowModulePlaces(programFolder);
    ASSERT_EQ(places.size(), 2u);
    beside = places[0];
    installed = places[1];
    if (GetParam().beside) Place(beside);
    if (GetParam().installed) Place(installed);
  }
  static void Place(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // Plain text is enough, as the search never loads what it finds. The unnamed stream closes at
    // the end of the statement, so the file is complete before the search.
    std::ofstream(path) << "a module";
  }
  // Must stay above programFolder, whose initialiser calls root.Path(): members are initialised in
  // the order of their declaration.
  scratch::TemporaryDirectory root;
  std::filesystem::path programFolder = root.Path() / "bin";
  std::filesystem::path beside, installed;
};

TEST(WindowModulePlaces, BesideTheProgramThenInItsOwnFolderUnderTheLibraryFolder) {
  const std::vector<std::filesystem::path> places = host::WindowModulePlaces("/opt/tarvolink/bin");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], "/opt/tarvolink/bin/tarvolink-window.so");
  // The optional group admits a folder such as x86_64-linux-gnu between lib and the module's own
  // folder.
  EXPECT_THAT(places[1].string(), ::testing::MatchesRegex("/opt/tarvolink/lib/([a-z0-9_]+-linux-gnu[a-z0-9]*/)?tarvolink/tarvolink-window.so"));
}

TEST_P(WindowModuleSearch, TakesTheFirstPlaceThatHoldsTheModule) {
  if (!GetParam().beside && !GetParam().installed) {
    try {
      host::FindWindowModule(programFolder);
      FAIL() << "no module anywhere, and yet one was found";
    } catch (const host::HostError& error) {
      // With no module anywhere, the message must name both places tried.
      EXPECT_THAT(error.what(), AllOf(HasSubstr("cannot load the window"), HasSubstr(beside.string()),
                                      HasSubstr(installed.string())));
    }
    return;
  }
  // With both present, the one beside the program wins, so a built program does not pick up an
  // installed module.
  EXPECT_EQ(host::FindWindowModule(programFolder), GetParam().beside ? beside : installed);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowModuleSearch,
                         ::testing::Values(ModuleLayout{"BuildTree", true, false},
                                           ModuleLayout{"InstalledTree", false, true},
                                           ModuleLayout{"BothTheBuildTreeFirst", true, true},
                                           ModuleLayout{"Neither", false, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
