// The chapter table against the show itself: each chapter's first refresh is the first refresh a
// run at the default speed shows that chapter's first picture in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/player/chapters.h"
#include "machine/machine.h"
#include "show/show.h"
#include "show/show_facts.h"

namespace {

// What a run shows at each refresh: how many screen writes and mode sets came before it. The
// last entry is the refresh that would begin next, after the end: the text screen's first, when
// the show returns to text mode within its last refresh.
struct Counted {
  uint64_t writes = 0, modeSets = 0;
};

std::vector<Counted> CountedRefreshes() {
  ResetShowState();
  struct Counter final : machine::FrontEnd {
    Counted now;
    std::vector<Counted> atRefresh;
    void Refresh(const machine::Vga&, uint64_t, machine::Tick) override { atRefresh.push_back(now); }
    void ScreenWritten(const machine::Vga&, machine::Tick) override { ++now.writes; }
    void ModeSet(const machine::Vga&, machine::Tick) override { ++now.modeSets; }
  } counter;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {&counter});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  counter.atRefresh.push_back(counter.now);
  return counter.atRefresh;
}

// Which event opens each chapter: the screen write of its first picture (from 0), or the return
// to text mode (the show's second mode set) for the credit line.
struct Opening {
  const char* name;
  uint64_t writesBefore;
  bool textMode = false;
};

constexpr uint64_t phase = show::streamFrames / 8;

const Opening openings[] = {
    {"cloud", 0},
    {"tunnel", phase},
    {"tunnel-sweep", 2 * phase},
    {"spiral-anticlockwise", 3 * phase},
    {"spiral-clockwise", 4 * phase},
    {"four-beams", 5 * phase},
    {"twin-bars", 6 * phase},
    {"cloud-reprise", 7 * phase},
    {"collapse", show::streamFrames},
    {"cylinder", show::streamFrames + show::morphFrames},
    {"flash-fade", show::framesPresented},
    {"credit", show::screenWrites, true},
};

TEST(ShowChapters, EachBeginsAtTheFirstRefreshShowingItsFirstPicture) {
  const std::vector<Counted> refreshes = CountedRefreshes();
  const auto chapters = host::ShowChapters();
  ASSERT_EQ(chapters.size(), std::size(openings));
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const Opening& opening = openings[i];
    SCOPED_TRACE(opening.name);
    EXPECT_EQ(chapters[i].name, opening.name);
    uint64_t first = 0;
    while (first < refreshes.size() && (opening.textMode ? refreshes[first].modeSets < 2
                                                         : refreshes[first].writes <= opening.writesBefore)) {
      ++first;
    }
    ASSERT_LT(first, refreshes.size()) << "the run never showed it";
    EXPECT_EQ(chapters[i].firstRefresh, first);
  }
}

TEST(ShowChapters, NamesAreUniqueLowercaseWordsWithHyphensAndTitlesStartWithThe) {
  std::set<std::string_view> names;
  for (const host::Chapter& chapter : host::ShowChapters()) {
    SCOPED_TRACE(std::string(chapter.name));
    EXPECT_TRUE(names.insert(chapter.name).second) << "named twice";
    EXPECT_FALSE(chapter.name.empty());
    EXPECT_NE(chapter.name.front(), '-');
    EXPECT_NE(chapter.name.back(), '-');
    for (char c : chapter.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << c;
    EXPECT_TRUE(chapter.title.starts_with("The ")) << chapter.title;
  }
}

struct AtCase {
  uint64_t refresh;
  std::size_t chapter;
};

TEST(ChapterAt, IsTheLastChapterBegunAndTheFirstBeforeAny) {
  const auto chapters = host::ShowChapters();
  const AtCase cases[] = {
      {0, 0},
      {chapters[0].firstRefresh, 0},
      {chapters[1].firstRefresh - 1, 0},
      {chapters[1].firstRefresh, 1},
      {chapters[8].firstRefresh + 1, 8},
      {chapters.back().firstRefresh, chapters.size() - 1},
      {chapters.back().firstRefresh + 100000, chapters.size() - 1},
  };
  for (const AtCase& c : cases) EXPECT_EQ(host::ChapterAt(c.refresh), c.chapter) << "refresh " << c.refresh;
}

TEST(ChapterText, LineTimeAndNames) {
  EXPECT_EQ(host::ChapterLine(2), "chapter 3/12: The tunnel sweep");
  EXPECT_EQ(host::ChapterTime(0), "0:00.00");
  EXPECT_EQ(host::ChapterTime(machine::ticksPerSecond * 62 + machine::ticksPerSecond / 100 * 4 + 1), "1:02.04");
  EXPECT_EQ(host::ChapterTime(machine::ticksPerSecond * 600 - 1), "9:59.99");
  EXPECT_EQ(host::ChapterMoment(0), 0u);
  EXPECT_EQ(host::ChapterMoment(1), host::ShowChapters()[1].firstRefresh * machine::ticksPerRefresh);
  EXPECT_EQ(host::ChapterNamed("cloud-reprise"), 7u);
  EXPECT_EQ(host::ChapterNamed("Cloud"), std::nullopt);
  EXPECT_EQ(host::ChapterNamed(""), std::nullopt);
}

}  // namespace
