// Files written whole or not at all: the temporary name, publishing with and without replacing,
// links never followed, and nothing left by a file that was not published.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ending/abrupt_ending.h"
#include "host/files/new_file.h"
#include "host/files/publishable_name.h"
#include "host/host_error.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using host::files::NewFile;
using host::files::Replace;

const std::vector<uint8_t> content = {'n', 'e', 'w'};

class NewFileTest : public ::testing::Test {
 protected:
  NewFileTest() { std::ofstream(victim) << "precious"; }

  void Write(NewFile& file) { file.Write(content, target); }

  scratch::TemporaryDirectory scratchDirectory;
  fs::path folder = scratchDirectory.Path();
  fs::path victim = folder / "victim";
  fs::path target = folder / "target";
};

// What is at the target's name before publishing, and what publishing does with it.
enum class InTheWay { Nothing, File, LinkToVictim, DanglingLink };

struct PublishCase {
  const char* name;
  InTheWay inTheWay;
  Replace replace;
  bool published;
};

class Publishing : public NewFileTest, public ::testing::WithParamInterface<PublishCase> {};

TEST_P(Publishing, TakesTheNameOnlyAsAskedAndNeverFollowsALink) {
  const PublishCase& c = GetParam();
  switch (c.inTheWay) {
    case InTheWay::Nothing: break;
    case InTheWay::File: std::ofstream(target) << "older"; break;
    case InTheWay::LinkToVictim: fs::create_symlink(victim, target); break;
    case InTheWay::DanglingLink: fs::create_symlink(folder / "nowhere", target); break;
  }
  {
    NewFile file(folder);
    Write(file);
    EXPECT_EQ(file.Publish(target, c.replace), c.published);
  }
  EXPECT_EQ(scratch::ReadWholeFile(victim), "precious");
  if (c.published) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(scratch::ReadWholeFile(target), "new");
  } else if (c.inTheWay == InTheWay::File) {
    EXPECT_EQ(scratch::ReadWholeFile(target), "older");
  } else {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
  }
  // The unpublished file went with its object: only what the test made is left.
  std::vector<std::string> expected = {"target", "victim"};
  if (c.inTheWay == InTheWay::Nothing && !c.published) expected = {"victim"};
  EXPECT_EQ(scratch::SortedNames(folder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    WhatIsThere, Publishing,
    ::testing::Values(PublishCase{"Nothing", InTheWay::Nothing, Replace::Never, true},
                      PublishCase{"AFile", InTheWay::File, Replace::Never, false},
                      PublishCase{"ALink", InTheWay::LinkToVictim, Replace::Never, false},
                      PublishCase{"ADanglingLink", InTheWay::DanglingLink, Replace::Never, false},
                      PublishCase{"AFileReplaced", InTheWay::File, Replace::Always, true},
                      PublishCase{"ALinkReplaced", InTheWay::LinkToVictim, Replace::Always, true},
                      PublishCase{"ADanglingLinkReplaced", InTheWay::DanglingLink, Replace::Always, true}),
    [](const ::testing::TestParamInfo<PublishCase>& instance) { return std::string(instance.param.name); });

// What only a file or a link may be: a folder, a device, a FIFO or a socket at the name stays
// where it is, even when it appears there while the file is written, and the file is not left.
class NotAFileInTheWay : public NewFileTest, public ::testing::WithParamInterface<scratch::NotAFile> {};

TEST_P(NotAFileInTheWay, IsNeverReplacedAndSaysWhatItIs) {
  const scratch::NotAFile kind = GetParam();
  {
    NewFile file(folder);
    Write(file);
    std::string whyNot;
    if (!scratch::Make(kind, target, whyNot)) GTEST_SKIP() << whyNot;
    try {
      file.Publish(target, Replace::Always);
      FAIL() << "published over it";
    } catch (const host::HostError& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("only a file or a link is ever replaced"));
    }
  }
  EXPECT_TRUE(scratch::Is(kind, target));
  EXPECT_EQ(scratch::SortedNames(folder), (std::vector<std::string>{"target", "victim"}));
}

TEST_P(NotAFileInTheWay, IsRefusedBeforeAnythingIsWritten) {
  const scratch::NotAFile kind = GetParam();
  std::string whyNot;
  if (!scratch::Make(kind, target, whyNot)) GTEST_SKIP() << whyNot;
  for (const Replace replace : {Replace::Never, Replace::Always}) {
    try {
      host::files::CheckPublishable(target, replace, " (pass --force)");
      FAIL() << "not refused";
    } catch (const host::HostError& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("'" + target.string() + "' is a"));
      EXPECT_THAT(error.what(), ::testing::HasSubstr("only a file or a link is ever replaced"));
    }
  }
  EXPECT_TRUE(scratch::Is(kind, target));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileInTheWay,
                         ::testing::Values(scratch::NotAFile::Device, scratch::NotAFile::Fifo,
                                           scratch::NotAFile::Socket, scratch::NotAFile::Directory),
                         [](const ::testing::TestParamInfo<scratch::NotAFile>& instance) {
                           return std::string(scratch::NameOf(instance.param));
                         });

TEST_F(NewFileTest, AFileOrALinkIsRefusedBeforehandOnlyWithoutReplacing) {
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  for (const fs::path& there : {victim, folder / "dangling"}) {
    EXPECT_THROW(host::files::CheckPublishable(there, Replace::Never), host::HostError) << there;
    EXPECT_NO_THROW(host::files::CheckPublishable(there, Replace::Always)) << there;
  }
  EXPECT_NO_THROW(host::files::CheckPublishable(target, Replace::Never));
}

// Names no file can be published under, known before any work: a component over the folder's
// 255 bytes, or a path (or its temporary's) over the system's 4,095.
TEST_F(NewFileTest, ANameTooLongIsRefusedBeforehand) {
  fs::path deep = folder;
  while (deep.native().size() < 4096) deep /= std::string(200, 'd');
  for (const fs::path& tooLong : {folder / std::string(256, 'n'), fs::path(std::string(256, 'n')) / "x", deep}) {
    SCOPED_TRACE(tooLong.native().size());
    try {
      host::files::CheckPublishable(tooLong, Replace::Always);
      FAIL() << "not refused";
    } catch (const host::HostError& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("longer than the"));
    }
  }
  EXPECT_NO_THROW(host::files::CheckPublishable(folder / std::string(255, 'n'), Replace::Never));
}

TEST_F(NewFileTest, TheTemporaryNameIsShortHiddenAndBesideTheTarget) {
  NewFile file(folder);
  const std::string name = file.TemporaryPath().filename().string();
  EXPECT_EQ(file.TemporaryPath().parent_path(), folder);
  EXPECT_EQ(name.front(), '.');
  EXPECT_LE(name.size(), 25u);
  // The longest name a folder allows can take it.
  const fs::path longest = folder / std::string(255, 'n');
  Write(file);
  EXPECT_TRUE(file.Publish(longest, Replace::Never));
  EXPECT_EQ(scratch::ReadWholeFile(longest), "new");
}

TEST_F(NewFileTest, AFolderThatCannotBeWrittenNamesItAndWhy) {
  try {
    NewFile file(folder / "missing");
    FAIL() << "no error";
  } catch (const host::files::CannotCreate& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr((folder / "missing").string()));
    EXPECT_EQ(error.error, ENOENT);
  }
}

TEST_F(NewFileTest, AnAbruptEndingRemovesAFileNotYetPublished) {
  NewFile file(folder);
  Write(file);
  ASSERT_TRUE(fs::exists(file.TemporaryPath()));
  host::ending::UndoUnfinished();
  EXPECT_FALSE(fs::exists(file.TemporaryPath()));
}

TEST_F(NewFileTest, WriteWholeFileRefusesAnExistingNameWithTheHint) {
  host::files::WriteWholeFile(target, content, Replace::Never);
  try {
    host::files::WriteWholeFile(target, content, Replace::Never, " (pass --force)");
    FAIL() << "no error";
  } catch (const host::HostError& error) {
    EXPECT_EQ(std::string(error.what()), target.string() + " already exists (pass --force)");
  }
  host::files::WriteWholeFile(target, {}, Replace::Always);
  EXPECT_EQ(scratch::ReadWholeFile(target), "");
  EXPECT_EQ(scratch::SortedNames(folder), (std::vector<std::string>{"target", "victim"}));
}

// The temporary name made to hold another file while this one is written (in a folder others
// may write to): that file is neither published nor removed, whether the run publishes or gives up.
TEST_F(NewFileTest, AnotherFileAtTheTemporaryNameIsNeitherPublishedNorRemoved) {
  for (const bool publishing : {true, false}) {
    SCOPED_TRACE(publishing ? "publishing" : "discarding");
    NewFile file(folder);
    Write(file);
    const fs::path temporary = file.TemporaryPath();
    fs::rename(temporary, folder / "moved");
    std::ofstream(temporary) << "decoy";
    if (publishing) {
      EXPECT_THROW(file.Publish(target, Replace::Always), host::HostError);
    } else {
      file.Discard();
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(scratch::ReadWholeFile(temporary), "decoy");
    EXPECT_EQ(scratch::ReadWholeFile(folder / "moved"), "new");
    fs::remove(temporary);
    fs::remove(folder / "moved");
  }
}

}  // namespace
