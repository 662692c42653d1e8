// The bash and zsh completions made from the command line's description, driven as each shell
// drives them: bash's with the words and the cursor's word set and the function called; zsh's
// typed into an interactive zsh with a Tab (tests/support/zsh_completions.zsh); what each offers
// read back.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstddef>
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
  // Single quotes keep each word literal and let an empty word survive as '', an array element of
  // its own. The words themselves must therefore hold no single quote.
  for (const std::string& word : words) array += " '" + word + "'";
  // The cursor is on the last word, so {"tarvolink", "--sc"} gives COMP_WORDS=( 'tarvolink'
  // '--sc') and COMP_CWORD=1. The list must not be empty, or size() - 1 would wrap round to a huge
  // index.
  const std::string script = "cd '" + folder + "' && source '" INTRO_BASH_COMPLETION "' && COMP_WORDS=(" + array +
                             ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _tarvolink; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const child::Result result = child::Run("/bin/bash", {"-c", script});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<std::string> offered;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = result.standardOutput.find('\n', start)) != std::string::npos; start = end + 1) {
    // With an empty COMPREPLY printf still prints one newline; dropping empty lines turns that
    // into an empty list, which is what the --bogus check compares with.
    if (end > start) offered.push_back(result.standardOutput.substr(start, end - start));
  }
  return offered;
}

// What zsh offers for each of `lines` ("tarvolink --scale "), in one zsh, run in `folder`.
std::vector<std::vector<std::string>> ZshOffered(const std::vector<std::string>& lines, const std::string& folder = ".") {
  // The -f keeps zsh from reading the user's start-up files, whose settings could change what is
  // offered. Each line to complete then follows as one quoted argument, its trailing space kept.
  std::string script = "cd '" + folder + "' && exec zsh -f '" INTRO_ZSH_COMPLETIONS "' '" INTRO_ZSH_COMPLETION "'";
  for (const std::string& line : lines) script += " '" + line + "'";
  const child::Result result = child::Run("/bin/bash", {"-c", script});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  // One group is open from the start, so the first word read has somewhere to go.
  std::vector<std::vector<std::string>> offered(1);
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = result.standardOutput.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string word = result.standardOutput.substr(start, end - start);
    // A line of exactly "--" ends the offers for one command line. Offered options such as --scale
    // are longer and so are not mistaken for it.
    if (word == "--") offered.emplace_back();
    else offered.back().push_back(word);
  }
  // The output a, --, b, -- gives the groups {a}, {b} and an empty one, which goes. A command line
  // with no offers keeps its empty group, so positions still match `lines`.
  offered.pop_back();  // after the last line's end
  // An EXPECT lets the function return all the same, so the callers assert the count again before
  // they index the result.
  EXPECT_EQ(offered.size(), lines.size()) << result.standardOutput;
  return offered;
}

// Every option whose value is one of fixed words, and those words in order.
struct FixedValues {
  std::string option;
  std::vector<std::string> words;
};
// The tests of both shells loop over this table. Bash's offers are compared in the order given
// here, zsh's in any order.
const std::vector<FixedValues> fixedValues = {
    {"--record-size", {"720p", "1080p", "1440p", "2160p", "4k"}},
    {"--picture-size", {"720p", "1080p", "1440p", "2160p", "4k"}},
    {"--record-rate", {"60", "50"}},
    {"--scale", {"nearest", "sharp", "crt"}},
    {"--aspect", {"4:3", "square"}},
    {"--renderer", {"auto", "gpu", "cpu"}},
    {"--colors", {"24bit", "256", "16"}},
    {"--terminal-graphics", {"auto", "sixel", "kitty", "blocks"}},
};

TEST(BashCompletion, IsValidBash) {
  // With -n bash parses the file without running it, so a syntax error shows even in a branch that
  // no other test reaches.
  const child::Result result = child::Run("/bin/bash", {"-n", INTRO_BASH_COMPLETION});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST(BashCompletion, CompletesOptionNames) {
  EXPECT_THAT(Offered({"tarvolink", "--sc"}), ElementsAre("--scale", "--screenshot-dir"));
  // The complete option before the cursor's word must not disturb the result; the order of these
  // five is left open.
  EXPECT_THAT(Offered({"tarvolink", "--headless", "--re"}), UnorderedElementsAre("--realtime", "--record", "--record-size", "--record-rate", "--renderer"));
  EXPECT_THAT(Offered({"tarvolink", "--bogus"}), ElementsAre());
}

TEST(BashCompletion, CompletesTheFixedValues) {
  EXPECT_THAT(Offered({"tarvolink", "--scale", ""}), ElementsAre("nearest", "sharp", "crt"));
  EXPECT_THAT(Offered({"tarvolink", "--terminal-graphics", "s"}), ElementsAre("sixel"));
  EXPECT_THAT(Offered({"tarvolink", "--colors", "=", ""}), ElementsAre("24bit", "256", "16"));  // --colors=
  EXPECT_THAT(Offered({"tarvolink", "--time", ""}), ElementsAre());  // a value of its own, nothing to offer
}

TEST(BashCompletion, CompletesEveryFixedValueInBothForms) {
  for (const auto& [option, words] : fixedValues) {
    EXPECT_EQ(Offered({"tarvolink", option, ""}), words) << option << " VALUE";
    // The '=' is a word of its own, so the cursor's word has index 3 here and not 2, and the
    // completion must look past the '=' to find the option.
    EXPECT_EQ(Offered({"tarvolink", option, "=", ""}), words) << option << "=VALUE";  // bash splits at '='
  }
  // Of the five sizes just 1080p and 1440p begin with 1; 720p, 2160p and 4k drop out.
  EXPECT_THAT(Offered({"tarvolink", "--record-size", "=", "1"}), ElementsAre("1080p", "1440p"));
}

TEST(BashCompletion, CompletesFilesAndFolders) {
  const scratch::TemporaryDirectory folder;
  std::filesystem::create_directory(folder.Path() / "shots");
  std::ofstream(folder.Path() / "show.mp4") << "x";
  // Both names begin with s, so the difference lies in the option: --frames takes a folder and
  // must leave the file out, while --record offers folders too, as the way to a file may lead
  // through one.
  EXPECT_THAT(Offered({"tarvolink", "--frames", "s"}, folder.Path()), ElementsAre("shots"));
  EXPECT_THAT(Offered({"tarvolink", "--record", "s"}, folder.Path()), UnorderedElementsAre("shots", "show.mp4"));
}

TEST(ZshCompletion, IsValidZsh) {
  // Started through bash so that zsh is looked up on the PATH.
  const child::Result result = child::Run("/bin/bash", {"-c", "zsh -n '" INTRO_ZSH_COMPLETION "'"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST(ZshCompletion, CompletesOptionNames) {
  const auto offered = ZshOffered({"tarvolink --sc", "tarvolink --headless --re", "tarvolink --bogus", "tarvolink -h"});
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_THAT(offered[0], UnorderedElementsAre("--scale", "--screenshot-dir"));
  EXPECT_THAT(offered[1], UnorderedElementsAre("--realtime", "--record", "--record-size", "--record-rate", "--renderer"));
  EXPECT_THAT(offered[2], ElementsAre());
  EXPECT_THAT(offered[3], ElementsAre("-h"));
}

TEST(ZshCompletion, CompletesEveryFixedValueInBothForms) {
  std::vector<std::string> lines;
  for (const FixedValues& values : fixedValues) {
    // Two lines per option, in this order: the checks below find the spaced form at 2 * i and the
    // '=' form at 2 * i + 1. For --scale, i is 3, so its lines are 6 and 7.
    lines.push_back("tarvolink " + values.option + " ");
    lines.push_back("tarvolink " + values.option + "=");
  }
  lines.push_back("tarvolink --record-size=1");
  lines.push_back("tarvolink --time ");  // a value of its own, nothing to offer
  const auto offered = ZshOffered(lines);
  ASSERT_EQ(offered.size(), lines.size());
  for (std::size_t i = 0; i < fixedValues.size(); ++i) {
    const std::vector<std::string>& words = fixedValues[i].words;
    EXPECT_THAT(offered[2 * i], ::testing::UnorderedElementsAreArray(words)) << lines[2 * i];
    EXPECT_THAT(offered[2 * i + 1], ::testing::UnorderedElementsAreArray(words)) << lines[2 * i + 1];
  }
  // The two extra lines come after the pairs. Eight options make 16 lines, so these are 16 and 17,
  // and counting from the end stays right when the table grows.
  EXPECT_THAT(offered[lines.size() - 2], UnorderedElementsAre("1080p", "1440p"));
  EXPECT_THAT(offered[lines.size() - 1], ElementsAre());
}

TEST(ZshCompletion, CompletesFilesAndFolders) {
  const scratch::TemporaryDirectory folder;
  std::filesystem::create_directory(folder.Path() / "shots");
  std::ofstream(folder.Path() / "show.mp4") << "x";
  const auto offered = ZshOffered({"tarvolink --frames s", "tarvolink --record=s"}, folder.Path());
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_THAT(offered[0], ElementsAre("shots"));
  EXPECT_THAT(offered[1], UnorderedElementsAre("shots", "show.mp4"));
}

}  // namespace
