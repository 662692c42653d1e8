// Loading the window module: the module built beside the program is taken; one of another
// version, or no module at all, is refused with a message that says which and where.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "host/host_error.h"
#include "host/window_module/window_loader.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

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
  const std::string expected = std::string(OTHER_VERSION_MODULE_PATH) + ": a window module of version " +
                               std::to_string(INTRO_WINDOW_MODULE_VERSION + 1) + ", but this program needs version " +
                               std::to_string(INTRO_WINDOW_MODULE_VERSION);
  EXPECT_THAT(RefusalOf(OTHER_VERSION_MODULE_PATH), HasSubstr(expected));
}

TEST(WindowLoader, RefusesALibraryWithoutTheEntryAndAMissingFile) {
  EXPECT_THAT(RefusalOf(NO_ENTRY_MODULE_PATH),
              AllOf(HasSubstr(NO_ENTRY_MODULE_PATH), HasSubstr("not the window module")));
  EXPECT_THAT(RefusalOf("/nonexistent/intro-window.so"),
              AllOf(HasSubstr("cannot load the window"), HasSubstr("/nonexistent/intro-window.so")));
}

}  // namespace
