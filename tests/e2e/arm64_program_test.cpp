// The program cross-built for arm64 (cmake/aarch64-linux-gnu.cmake), run under qemu beside this
// one: a whole show at one time of day writes the same frames, byte for byte, palette and all.
// ./test names the arm64 program in INTRO_ARM64_PROGRAM once it has built it; a run without that
// skips the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "show/show_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(Arm64Program, AWholeShowWritesTheSameFramesAsThisProcessorsProgram) {
  const char* arm64Program = std::getenv("INTRO_ARM64_PROGRAM");
  if (arm64Program == nullptr || *arm64Program == '\0') {
    GTEST_SKIP() << "INTRO_ARM64_PROGRAM does not name an arm64 build of tarvolink";
  }
  ASSERT_TRUE(fs::exists(arm64Program)) << arm64Program;
  ASSERT_NE(std::string(INTRO_QEMU_AARCH64), "") << "qemu-aarch64-static is missing (tools/setup installs it)";

  scratch::TemporaryDirectory scratchDirectory;
  const fs::path here = scratchDirectory.Path() / "here";
  const fs::path arm64 = scratchDirectory.Path() / "arm64";
  const std::vector<std::string> show = {"--headless", "--time", "21:07:00.50", "--frames"};
  std::vector<std::string> hereArguments = show, arm64Arguments = {"-L", "/usr/aarch64-linux-gnu", arm64Program};
  hereArguments.push_back(here.string());
  arm64Arguments.insert(arm64Arguments.end(), show.begin(), show.end());
  arm64Arguments.push_back(arm64.string());

  const child::Result hereRun = child::Run(INTRO_BINARY, hereArguments);
  const child::Result arm64Run = child::Run(INTRO_QEMU_AARCH64, arm64Arguments);
  ASSERT_EQ(hereRun.exitCode, 0) << hereRun.standardError;
  ASSERT_EQ(arm64Run.exitCode, 0) << arm64Run.standardError;
  EXPECT_EQ(arm64Run.standardOutput, hereRun.standardOutput);
  // Each names its own folder in the line that says what it wrote; the rest is the same.
  const auto withoutFolder = [](std::string text, const fs::path& folder) {
    for (std::size_t at; (at = text.find(folder.string())) != std::string::npos;) text.replace(at, folder.string().size(), "DIR");
    return text;
  };
  EXPECT_EQ(withoutFolder(arm64Run.standardError, arm64), withoutFolder(hereRun.standardError, here));

  const std::vector<std::string> names = scratch::SortedNames(here);
  ASSERT_EQ(names.size(), show::screenWrites);
  ASSERT_EQ(scratch::SortedNames(arm64), names);
  int differing = 0;
  for (const std::string& name : names) {
    if (scratch::ReadWholeFile(arm64 / name) != scratch::ReadWholeFile(here / name)) {
      if (++differing <= 3) ADD_FAILURE() << name << " differs on arm64";
    }
  }
  EXPECT_EQ(differing, 0) << "of " << names.size() << " frames";
}

}  // namespace
