// What the names the program writes may hold, as a user meets it: --force replaces a file or a
// link (the link itself, never what it leads to), never a folder, a device, a FIFO or a socket;
// and a name too long to write is refused before the show runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int hostFailure = 3;

// One way of writing a file: its arguments for a target name, and the name it writes in `folder`.
struct Output {
  const char* name;
  const char* fileName;  // in the folder; for --frames, the first frame's in the folder "frames"
  std::function<std::vector<std::string>(const fs::path& target)> arguments;
};

void PrintTo(const Output& output, std::ostream* out) { *out << output.name; }

std::vector<std::string> Show(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--time", "12:00:00.00"});
  return arguments;
}
const auto recording = [](const fs::path& target) {
  return Show({"--record", target.string(), "--from", "60", "--to", "60.2"});
};

// The outputs of one file, whose name the user gives.
const std::vector<Output> namedFiles = {
    {"Hashes", "show.hashes", [](const fs::path& t) { return Show({"--headless", "--speed", "max", "--hashes", t.string()}); }},
    {"Picture", "moment.png", [](const fs::path& t) { return Show({"--picture", t.string(), "--at", "1"}); }},
    {"RecordGif", "show.gif", recording},
    {"RecordMp4", "show.mp4", recording},
    {"RecordMkv", "show.mkv", recording},
};

// And the frames, whose names in the folder given are the program's own.
std::vector<Output> EveryOutput() {
  std::vector<Output> every = namedFiles;
  every.push_back({"Frames", "frames/frame-00001.png",
                   [](const fs::path& t) { return Show({"--frames", t.parent_path().string(), "--speed", "max"}); }});
  // A later frame's name: found in the folder's listing before the first frame is written.
  every.push_back({"LaterFrame", "frames/frame-00003.png",
                   [](const fs::path& t) { return Show({"--frames", t.parent_path().string(), "--speed", "max"}); }});
  return every;
}

std::vector<std::string> Forced(std::vector<std::string> arguments) {
  arguments.push_back("--force");
  return arguments;
}

class NotAFileAtTheName : public ::testing::TestWithParam<std::tuple<Output, scratch::NotAFile>> {};

TEST_P(NotAFileAtTheName, IsRefusedEvenWithForceAndNothingIsWritten) {
  const auto& [output, kind] = GetParam();
  scratch::TemporaryDirectory directory;
  const fs::path target = directory.Path() / output.fileName;
  fs::create_directories(target.parent_path());
  std::string whyNot;
  if (!scratch::Make(kind, target, whyNot)) GTEST_SKIP() << whyNot;
  const child::Result result = child::Run(INTRO_BINARY, Forced(output.arguments(target)));
  EXPECT_EQ(result.exitCode, hostFailure);
  const std::string quoted = std::string("'").append(target.native()).append("' is a");
  EXPECT_THAT(result.standardError, HasSubstr(quoted));
  EXPECT_THAT(result.standardError, HasSubstr(", and only a file or a link is ever replaced\n"));
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  EXPECT_TRUE(scratch::Is(kind, target)) << "what was at the name is gone";
  EXPECT_EQ(scratch::SortedNames(target.parent_path()), std::vector<std::string>{target.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(
    EveryOutput, NotAFileAtTheName,
    ::testing::Combine(::testing::ValuesIn(EveryOutput()),
                       ::testing::Values(scratch::NotAFile::Device, scratch::NotAFile::Fifo, scratch::NotAFile::Socket,
                                         scratch::NotAFile::Directory)),
    [](const auto& instance) {
      return std::string(std::get<0>(instance.param).name) + scratch::NameOf(std::get<1>(instance.param));
    });

class OutputName : public ::testing::TestWithParam<Output> {};

// One rule for a link at the name: with --force the link itself is replaced, and the folder it
// leads to is left as it was.
TEST_P(OutputName, ALinkToAFolderIsReplacedWithForceNotFollowed) {
  const Output& output = GetParam();
  scratch::TemporaryDirectory directory;
  const fs::path target = directory.Path() / output.fileName;
  const fs::path folder = directory.Path() / "folder";
  fs::create_directory(folder);
  fs::create_directory_symlink(folder, target);
  const child::Result result = child::Run(INTRO_BINARY, Forced(output.arguments(target)));
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_GT(fs::file_size(target), 0u);
  EXPECT_EQ(scratch::SortedNames(folder), std::vector<std::string>{});
  EXPECT_EQ(scratch::SortedNames(directory.Path()), (std::vector<std::string>{"folder", target.filename().string()}));
}

// A component over the folder's 255 bytes: said before the show runs (not once it has been made
// and cannot be published), with nothing written.
TEST_P(OutputName, ANameTooLongIsRefusedBeforeTheShow) {
  const Output& output = GetParam();
  scratch::TemporaryDirectory directory;
  const std::string extension = fs::path(output.fileName).extension().string();
  const fs::path target = directory.Path() / (std::string(256 - extension.size(), 'n') + extension);
  const child::Result result = child::Run(INTRO_BINARY, output.arguments(target));
  EXPECT_EQ(result.exitCode, hostFailure);
  EXPECT_THAT(result.standardError, HasSubstr("has a name of 256 bytes, longer than the 255 its folder allows\n"));
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(NamedFiles, OutputName, ::testing::ValuesIn(namedFiles),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
