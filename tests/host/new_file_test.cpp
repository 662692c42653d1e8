// Files written whole or not at all: the temporary name, publishing with and without replacing,
// links never followed, and nothing left by a file that was not published.
#include <sys/stat.h>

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

// Replacing with the old file written over: only the user's own plain file with one name and a
// new file's permissions is taken; it ends where the new content does, and whatever else was
// there (another name of the file, a link's target) keeps what it held.
enum class OldFile { Plain, SecondName, OtherPermissions, LinkToVictim, Nothing };

struct WriteOverCase {
  const char* name;
  OldFile old;
  bool writesOver;
};

class WritingOver : public NewFileTest, public ::testing::WithParamInterface<WriteOverCase> {};

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

TEST_P(WritingOver, TakesOnlyAFileThatIsWhollyTheRuns) {
  const WriteOverCase& c = GetParam();
  const fs::path other = folder / "other";
  if (c.old != OldFile::LinkToVictim && c.old != OldFile::Nothing) std::ofstream(target) << "an older, longer frame";
  if (c.old == OldFile::SecondName) fs::create_hard_link(target, other);
  if (c.old == OldFile::OtherPermissions) {  // others may write it, as no usual umask lets a new file
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
  }
  if (c.old == OldFile::LinkToVictim) fs::create_symlink(victim, target);
  const ino_t before = c.old == OldFile::Nothing ? 0 : StatusOf(target).st_ino;
  {
    NewFile file(folder, NewFile::WriteOver{target});
    EXPECT_EQ(file.WritesOver(), c.writesOver);
    if (c.writesOver) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the name is free while it is written";
    }
    Write(file);
    EXPECT_TRUE(file.Publish(target, Replace::Always));
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_EQ(scratch::ReadWholeFile(target), "new");
  EXPECT_EQ(StatusOf(target).st_ino == before, c.writesOver);
  EXPECT_EQ(scratch::ReadWholeFile(victim), "precious");
  std::vector<std::string> expected = {"target", "victim"};
  if (c.old == OldFile::SecondName) {
    EXPECT_EQ(scratch::ReadWholeFile(other), "an older, longer frame");
    expected = {"other", "target", "victim"};
  }
  EXPECT_EQ(scratch::SortedNames(folder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    WhatIsThere, WritingOver,
    ::testing::Values(WriteOverCase{"APlainFile", OldFile::Plain, true},
                      WriteOverCase{"AFileWithASecondName", OldFile::SecondName, false},
                      WriteOverCase{"AFileWithOtherPermissions", OldFile::OtherPermissions, false},
                      WriteOverCase{"ALink", OldFile::LinkToVictim, false},
                      WriteOverCase{"Nothing", OldFile::Nothing, false}),
    [](const ::testing::TestParamInfo<WriteOverCase>& instance) { return std::string(instance.param.name); });

TEST_F(NewFileTest, AFileBeingWrittenOverIsRemovedByAnAbruptEnding) {
  std::ofstream(target) << "older";
  NewFile file(folder, NewFile::WriteOver{target});
  ASSERT_TRUE(file.WritesOver());
  Write(file);
  host::ending::UndoUnfinished();
  EXPECT_FALSE(fs::exists(file.TemporaryPath()));
  EXPECT_EQ(scratch::SortedNames(folder), (std::vector<std::string>{"victim"}));
}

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
