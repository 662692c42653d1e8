// tarvolink --hashes FILE as a user runs it: the same list as on standard output, written whole, and a
// file already there kept unless --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

// Compares the list the program prints with the one it writes to a file, over four runs whose
// order matters. The printed list is the reference, the next run creates the file, the third must
// find it in place and refuse, and the last replaces it. Contents reads in binary mode so that
// bytes compare exactly, and gives an empty string if the file cannot be opened.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HashesFile, HoldsTheListOfStandardOutputAndReplacesAFileOnlyWithForce) {
  scratch::TemporaryDirectory directory;
  const std::filesystem::path list = directory.Path() / "show.hashes";
  // All runs share one fixed time of day, so their lists can be compared byte for byte.
  const std::vector<std::string> show{"--headless", "--speed", "max", "--time", "12:00:00.00"};
  std::vector<std::string> toFile = show;
  toFile.insert(toFile.end(), {"--hashes", list.string()});
  std::vector<std::string> toOutput = show;
  toOutput.insert(toOutput.end(), {"--hashes", "-"});

  const child::Result printed = child::Run(INTRO_BINARY, toOutput);
  ASSERT_EQ(printed.exitCode, 0) << printed.standardError;
  const child::Result written = child::Run(INTRO_BINARY, toFile);
  ASSERT_EQ(written.exitCode, 0) << written.standardError;
  EXPECT_EQ(Contents(list), printed.standardOutput);
  // Without this check, two empty lists would pass the comparison above.
  EXPECT_FALSE(printed.standardOutput.empty());

  // The unnamed stream closes at the end of this statement, so the text is on file before the next
  // run starts.
  std::ofstream(list) << "the user's own list";
  const child::Result refused = child::Run(INTRO_BINARY, toFile);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_NE(refused.standardError.find("already exists (pass --force to replace it)"), std::string::npos)
      << refused.standardError;
  EXPECT_EQ(Contents(list), "the user's own list");

  // Only this option differs from the refused run.
  toFile.push_back("--force");
  const child::Result replaced = child::Run(INTRO_BINARY, toFile);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.standardError;
  EXPECT_EQ(Contents(list), printed.standardOutput);
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{"show.hashes"}) << "nothing half-written";
}

}  // namespace
