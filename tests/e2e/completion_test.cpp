// The bash completion made from the command line's description, driven as bash drives it: the
// words and the cursor's word set, the function called, what it offers read back.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// What completing the last of `words` offers, one word a line, run in `folder`.
std::vector<std::string> Offered(const std::vector<std::string>& words, const std::string& folder = ".") {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  const std::string script = "cd '" + folder + "' && source '" INTRO_BASH_COMPLETION "' && COMP_WORDS=(" + array +
                             ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _tarvolink; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const child::Result result = child::Run("/bin/bash", {"-c", script});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<std::string> offered;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = result.standardOutput.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end > start) offered.push_back(result.standardOutput.substr(start, end - start));
  }
  return offered;
}

TEST(BashCompletion, IsValidBash) {
  const child::Result result = child::Run("/bin/bash", {"-n", INTRO_BASH_COMPLETION});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST(BashCompletion, CompletesOptionNames) {
  EXPECT_THAT(Offered({"tarvolink", "--sc"}), ElementsAre("--scale", "--screenshot-dir"));
  EXPECT_THAT(Offered({"tarvolink", "--headless", "--re"}), UnorderedElementsAre("--realtime", "--record", "--record-size", "--record-rate"));
  EXPECT_THAT(Offered({"tarvolink", "--bogus"}), ElementsAre());
}

TEST(BashCompletion, CompletesTheFixedValues) {
  EXPECT_THAT(Offered({"tarvolink", "--scale", ""}), ElementsAre("nearest", "sharp", "crt"));
  EXPECT_THAT(Offered({"tarvolink", "--terminal-graphics", "s"}), ElementsAre("sixel"));
  EXPECT_THAT(Offered({"tarvolink", "--colors", "=", ""}), ElementsAre("24bit", "256", "16"));  // --colors=
  EXPECT_THAT(Offered({"tarvolink", "--time", ""}), ElementsAre());  // a value of its own, nothing to offer
}

TEST(BashCompletion, CompletesFilesAndFolders) {
  const scratch::TemporaryDirectory folder;
  std::filesystem::create_directory(folder.Path() / "shots");
  std::ofstream(folder.Path() / "show.mp4") << "x";
  EXPECT_THAT(Offered({"tarvolink", "--frames", "s"}, folder.Path()), ElementsAre("shots"));
  EXPECT_THAT(Offered({"tarvolink", "--record", "s"}, folder.Path()), UnorderedElementsAre("shots", "show.mp4"));
}

}  // namespace
