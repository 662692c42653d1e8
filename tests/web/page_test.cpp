// The page in headless Chromium, from a server on 127.0.0.1: a whole show in virtual time, a
// Ctrl+C, the player's pause and seek, displays of other rates and the title, bad settings in the
// address, and a screenshot of the final text screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "machine/text_screen.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// A whole show takes about 62 s of virtual time; Chromium runs it in a few seconds.
constexpr const char* wholeShowBudget = "70000";

// The built page and the harness, served from a folder of the suite's own.
class PageInChromium : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new scratch::TemporaryDirectory;
    fs::copy_file(fs::path(INTRO_WEB_DIR) / "tarvolink.html", folder_->Path() / "tarvolink.html");
    for (const char* harness : {"break_harness.html", "keys_harness.html", "fast_keys_harness.html", "rate_harness.html",
                                "ending_harness.html"}) {
      fs::copy_file(fs::path(INTRO_SOURCE_DIR) / "tests/web" / harness, folder_->Path() / harness);
    }
    server_ = new loopback::Server(fs::path(INTRO_SOURCE_DIR) / "web/serve", folder_->Path());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
  }

  // Chromium with a profile of this test's own (tests run side by side), as root needs it.
  child::Result Chromium(const std::vector<std::string>& what, const std::string& page, const std::string& budget) {
    std::vector<std::string> arguments{"120", "chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                                       "--no-first-run", "--user-data-dir=" + profile_.Path().string(),
                                       "--virtual-time-budget=" + budget};
    arguments.insert(arguments.end(), what.begin(), what.end());
    arguments.push_back(server_->Address() + page);
    return child::Run("/usr/bin/timeout", arguments);
  }

  static inline scratch::TemporaryDirectory* folder_ = nullptr;
  static inline loopback::Server* server_ = nullptr;
  scratch::TemporaryDirectory profile_;
};

// The text of the element with this id in a dumped DOM, or nothing.
std::optional<std::string> ElementText(const std::string& dom, const std::string& id) {
  const std::size_t at = dom.find(" id=\"" + id + "\"");  // an element's, not the script's text
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = dom.find('>', at) + 1;
  return dom.substr(start, dom.find('<', start) - start);
}

std::string Attribute(const std::string& dom, const std::string& name) {
  const std::size_t at = dom.find(name + "=\"");
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + name.size() + 2;
  return dom.substr(start, dom.find('"', start) - start);
}

TEST_F(PageInChromium, WholeShowEndsWithExitZeroTheNativeHashesAndTheCreditLine) {
  const child::Result page = Chromium({"--dump-dom"}, "tarvolink.html?time=12:00:00.00&hashes", wholeShowBudget);
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  EXPECT_EQ(Attribute(dom, "data-exit-code"), "0");
  const child::Result native = child::Run(INTRO_BINARY, {"--headless", "--time", "12:00:00.00", "--hashes", "-"});
  const std::optional<std::string> hashes = ElementText(dom, "hashes");
  ASSERT_TRUE(hashes.has_value()) << dom.substr(0, 2000);
  EXPECT_TRUE(*hashes == native.standardOutput) << "the page's list differs from the native one";
  EXPECT_EQ(ElementText(dom, "text-screen").value_or("(none)"), std::string(creditLine) + "\n");
}

TEST_F(PageInChromium, CtrlCInAnEmbeddedPageIsCtrlBreak) {
  const child::Result page = Chromium({"--dump-dom"}, "break_harness.html", "20000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  EXPECT_EQ(Attribute(dom, "data-pressed"), "true");
  EXPECT_EQ(Attribute(dom, "data-exit-code"), "255");
  EXPECT_EQ(ElementText(dom, "ending").value_or("(none)"), std::string(creditLine) + "\n^C\n");
  // Esc is the browser's here: the note names only the key that quits.
  EXPECT_EQ(Attribute(dom, "data-note"), "Ctrl-Break: acted on after the credit line; q quits now");
}

// "1234 G 0123..." -> 1234.
uint64_t RefreshOf(const std::string& line) { return std::stoull(line.substr(0, line.find(' '))); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST_F(PageInChromium, PausedByAKeyTheListHoldsAndASeekBackShowsTheNativeRefreshes) {
  const child::Result page = Chromium({"--dump-dom"}, "keys_harness.html", "20000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  const std::optional<std::string> whilePaused = ElementText(dom, "paused");
  ASSERT_TRUE(whilePaused.has_value()) << dom.substr(0, 2000);
  EXPECT_EQ(Attribute(dom, "data-paused-flag"), "true");
  EXPECT_EQ(*whilePaused, "") << "the list went on while the show was paused";
  const std::optional<std::string> afterSeek = ElementText(dom, "after-seek");
  ASSERT_TRUE(afterSeek.has_value()) << dom.substr(0, 2000);
  EXPECT_NE(Attribute(dom, "data-overlay").find("paused"), std::string::npos) << Attribute(dom, "data-overlay");

  // The seek ran the show again up to 5 s before the pause, and held there: each of its lines is
  // the native list's line for that refresh.
  const child::Result native = child::Run(INTRO_BINARY, {"--headless", "--time", "12:00:00.00", "--hashes", "-"});
  ASSERT_EQ(native.exitCode, 0);
  std::map<uint64_t, std::string> nativeLines;
  for (const std::string& line : Lines(native.standardOutput)) nativeLines[RefreshOf(line)] = line;
  const std::vector<std::string> seekLines = Lines(*afterSeek);
  ASSERT_FALSE(seekLines.empty()) << "the seek showed nothing";
  for (const std::string& line : seekLines) {
    const auto found = nativeLines.find(RefreshOf(line));
    ASSERT_NE(found, nativeLines.end()) << line << ": no such line in the native list";
    EXPECT_EQ(line, found->second);
  }
  const uint64_t pausedAt = RefreshOf(Attribute(dom, "data-last-line"));
  const uint64_t reached = RefreshOf(seekLines.back());
  EXPECT_GT(reached, 0u);
  EXPECT_LT(reached, pausedAt) << "the seek did not go back";
  EXPECT_GE(reached + 360, pausedAt) << "the seek went back further than 5 s";
}

// Keys pressed faster than the frames come are each acted on, in order: 35 steps on are 35
// refreshes, 35 steps back go back as far, and Home with q leaves the title and the lines at the
// start, where the show was quit, saying that it has ended.
TEST_F(PageInChromium, FastKeysAreEachActedOnInOrderAndTheTitleFollows) {
  const child::Result page = Chromium({"--dump-dom"}, "fast_keys_harness.html", "30000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  ASSERT_NE(Attribute(dom, "data-title"), "(none)") << dom.substr(0, 2000);
  const uint64_t paused = RefreshOf(Attribute(dom, "data-paused"));
  EXPECT_EQ(RefreshOf(Attribute(dom, "data-stepped")), paused + 35);
  EXPECT_EQ(RefreshOf(Attribute(dom, "data-stepped-back")), paused);
  EXPECT_EQ(Attribute(dom, "data-title"), "tarvolink - 0:00 - The cloud - ended");
  EXPECT_EQ(Attribute(dom, "data-overlay"), "ended 0:00.0");
  EXPECT_EQ(Attribute(dom, "data-exit-code"), "255");
}

// The data-* attributes of the element with this id in a dumped DOM.
std::map<std::string, std::string> Noted(const std::string& dom, const std::string& id) {
  std::map<std::string, std::string> noted;
  const std::size_t at = dom.find(" id=\"" + id + "\"");
  if (at == std::string::npos) return noted;
  const std::string tag = dom.substr(at, dom.find('>', at) - at);
  for (std::size_t name = tag.find(" data-"); name != std::string::npos; name = tag.find(" data-", name + 1)) {
    const std::size_t equals = tag.find("=\"", name);
    const std::size_t end = tag.find('"', equals + 2);
    noted[tag.substr(name + 6, equals - name - 6)] = tag.substr(equals + 2, end - equals - 2);
  }
  return noted;
}

// Esc leaves the show playing (in a page it only leaves fullscreen); c cycles the scale; q ends
// the show, the title saying so, and nothing plays on; Space plays it again from the start; and a
// click in the middle of the seek bar runs it again to the middle of the show.
TEST_F(PageInChromium, EscPlaysOnQEndsSpacePlaysAgainAndTheSeekBarSeeks) {
  const child::Result page = Chromium({"--dump-dom"}, "ending_harness.html", "30000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  const auto escape = Noted(dom, "after-escape");
  ASSERT_FALSE(escape.empty()) << dom.substr(0, 2000);
  EXPECT_EQ(escape.at("exit-code"), "(none)") << "Esc ended the show";
  EXPECT_THAT(escape.at("title"), ::testing::MatchesRegex("tarvolink - 0:0[0-9] - The cloud"));
  EXPECT_GT(std::stoull(escape.at("moment")), 70u);

  // Sharp (the default) at 640 × 480 draws at the canvas's size; crt too; nearest at the picture's.
  const auto crt = Noted(dom, "after-c");
  EXPECT_NE(crt.at("overlay").find("scale crt"), std::string::npos) << crt.at("overlay");
  EXPECT_EQ(crt.at("canvas-width"), "640");
  const auto nearest = Noted(dom, "after-second-c");
  EXPECT_NE(nearest.at("overlay").find("scale nearest"), std::string::npos) << nearest.at("overlay");
  EXPECT_EQ(nearest.at("canvas-width"), "320");

  const auto quit = Noted(dom, "after-q");
  EXPECT_EQ(quit.at("exit-code"), "255");
  EXPECT_THAT(quit.at("title"), ::testing::MatchesRegex("tarvolink - 0:0[0-9] - The cloud - ended"));
  EXPECT_THAT(quit.at("overlay"), ::testing::HasSubstr("ended 0:0"));
  const auto later = Noted(dom, "a-while-after-q");
  EXPECT_EQ(later.at("lines"), later.at("lines-at-quit")) << "the show went on after q";
  EXPECT_EQ(later.at("title"), quit.at("title"));

  const auto again = Noted(dom, "after-space");
  EXPECT_EQ(again.at("exit-code"), "(none)");
  EXPECT_THAT(again.at("title"), ::testing::MatchesRegex("tarvolink - 0:0[0-1] - The cloud"));
  EXPECT_GT(std::stoull(again.at("lines")), std::stoull(later.at("lines"))) << "Space did not play the show again";
  EXPECT_LT(std::stoull(again.at("moment")), 140u);

  const auto sought = Noted(dom, "after-seek-bar");
  const uint64_t length = std::stoull(sought.at("length"));
  EXPECT_EQ(length, show::defaultShowRefreshes);
  const uint64_t moment = std::stoull(sought.at("moment"));
  EXPECT_GE(moment, length / 2 - 2) << "the click did not seek to the middle";
  EXPECT_LE(moment, length / 2 + 140) << "more than a second past the middle";
}

// ?loop: at the show's end it runs again, each pass's list from refresh 0.
TEST_F(PageInChromium, LoopPlaysTheShowAgainAtItsEnd) {
  const child::Result page = Chromium({"--dump-dom"}, "tarvolink.html?time=12:00:00.00&speed=max&loop&hashes", "12000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  EXPECT_FALSE(ElementText(dom, "message").has_value() && !ElementText(dom, "message")->empty()) << *ElementText(dom, "message");
  const std::optional<std::string> hashes = ElementText(dom, "hashes");
  ASSERT_TRUE(hashes.has_value()) << dom.substr(0, 2000);
  const std::vector<std::string> lines = Lines(*hashes);
  EXPECT_GE(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("0 "); }), 2)
      << "no second pass";
}

// A display of another rate, standing in for the animation frames: at each frame at most the
// newest refresh due is drawn, the show keeps its own pace (70 refreshes a second) whatever the
// display's, a slower display draws at every frame and a faster one draws every refresh once;
// and the title follows the player's state as the window's does.
struct DisplayRate {
  const char* name;
  int hertz;
};

void PrintTo(const DisplayRate& rate, std::ostream* out) { *out << rate.hertz << " Hz"; }

class PageOnADisplay : public PageInChromium, public ::testing::WithParamInterface<DisplayRate> {};

TEST_P(PageOnADisplay, DrawsTheNewestRefreshAtEachFrameAtTheShowsPace) {
  const child::Result page = Chromium({"--dump-dom"}, "rate_harness.html?time=12:00:00.00&hashes#" +
                                                          std::to_string(GetParam().hertz), "12000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const std::string& dom = page.standardOutput;
  ASSERT_NE(Attribute(dom, "data-frames"), "(none)") << dom.substr(0, 2000);
  const int frames = std::stoi(Attribute(dom, "data-frames"));
  const int draws = std::stoi(Attribute(dom, "data-draws"));
  const int refreshes = std::stoi(Attribute(dom, "data-refreshes"));
  EXPECT_NEAR(frames, 5 * GetParam().hertz, 2);
  EXPECT_EQ(Attribute(dom, "data-most-draws-in-a-frame"), "1");
  EXPECT_NEAR(refreshes, 5 * 70.086, 4) << "the show's pace follows the display's";
  // The stream changes the picture at every refresh: each frame has a new one to draw, or each
  // refresh a frame of its own.
  EXPECT_NEAR(draws, std::min(frames, refreshes), 4);
  EXPECT_THAT(Attribute(dom, "data-title-playing"), ::testing::MatchesRegex("tarvolink - 0:[0-9][0-9] - The [a-z ]+"));
  EXPECT_THAT(Attribute(dom, "data-title-paused"), ::testing::MatchesRegex("tarvolink - 0:[0-9][0-9] - The [a-z ]+ - paused"));
}

INSTANTIATE_TEST_SUITE_P(Rates, PageOnADisplay,
                         ::testing::Values(DisplayRate{"ThirtyHertz", 30}, DisplayRate{"HundredFortyFourHertz", 144}),
                         [](const ::testing::TestParamInfo<DisplayRate>& instance) { return std::string(instance.param.name); });

struct BadAddress {
  const char* name;
  const char* query;
  const char* message;
  const char* exitCode = "2";  // the program's for the same command line: 2 a bad value
};

class BadSettings : public PageInChromium, public ::testing::WithParamInterface<BadAddress> {};

TEST_P(BadSettings, ShowTheirMessageAndPlayNothing) {
  // The page is idle once it has refused, so the budget passes quickly; a loaded machine may still
  // take its time to compile the program first.
  const child::Result page = Chromium({"--dump-dom"}, std::string("tarvolink.html") + GetParam().query, "10000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  EXPECT_EQ(ElementText(page.standardOutput, "message").value_or("(none)"), GetParam().message);
  EXPECT_EQ(Attribute(page.standardOutput, "data-exit-code"), GetParam().exitCode);
  EXPECT_EQ(Attribute(page.standardOutput, "data-first-frame-ms"), "(none)");  // nothing was drawn
}

INSTANTIATE_TEST_SUITE_P(
    Address, BadSettings,
    ::testing::Values(
        // The command line's own messages.
        BadAddress{"HourOutOfRange", "?time=25:00:00.00", "--time: '25:00:00.00' is not a time of day HH:MM:SS.hh"},
        BadAddress{"SpeedBelowOne", "?time=12:00:00.00&speed=0.5",
                   "--speed: '0.5' is neither a number of frames a second of at least 1 nor max"},
        BadAddress{"UnknownScale", "?scale=blur", "--scale: 'blur' is none of nearest, sharp or crt"},
        BadAddress{"UnknownSetting", "?volume=11", "unrecognized option '--volume'; did you mean '--time'?"},
        BadAddress{"AnOptionThePageHasNot", "?record=a.mp4", "option '--record' is not one this program takes"},
        BadAddress{"GivenTwice", "?speed=max&speed=5", "option '--speed' is given more than once"},
        BadAddress{"UnknownRenderer", "?renderer=fast", "--renderer: 'fast' is none of auto, gpu or cpu"},
        BadAddress{"RendererGivenTwice", "?renderer=gpu&renderer=cpu", "option '--renderer' is given more than once"},
        BadAddress{"AValueForStats", "?stats=yes", "option '--stats' is a flag and takes no value"},
        BadAddress{"AValueForAFlag", "?loop=yes", "option '--loop' is a flag and takes no value"},
        BadAddress{"MemoryNotANumber", "?free-memory=lots", "--free-memory: 'lots' is not a number of bytes from 0 to 4294967296"},
        BadAddress{"AnEmptyValue", "?time=", "--time: '' is not a time of day HH:MM:SS.hh"},
        // A value is taken whole: a NUL in it is part of it, shown escaped, and so is any markup.
        BadAddress{"JunkAfterANul", "?speed=max%00junk",
                   "--speed: 'max\\x00junk' is neither a number of frames a second of at least 1 nor max"},
        BadAddress{"ANulFirst", "?speed=%00max",
                   "--speed: '\\x00max' is neither a number of frames a second of at least 1 nor max"},
        BadAddress{"TimeWithATail", "?time=12:00:00.00%00junk",
                   "--time: '12:00:00.00\\x00junk' is not a time of day HH:MM:SS.hh"},
        BadAddress{"MarkupAfterANul", "?scale=crt%00%3Cscript%3E",
                   "--scale: 'crt\\x00&lt;script&gt;' is none of nearest, sharp or crt"},
        BadAddress{"FromWithATail", "?from=1%00x", "--from: '1\\x00x' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
        // A moment past the end is the host's failure (3), as --from there is the program's.
        BadAddress{"FromPastTheEnd", "?time=12:00:00.00&from=63&speed=max",
                   "nothing to show: --from 63.00 s is past the end of the show, which at speed max ends at 1.94 s of virtual time",
                   "3"}),
    [](const ::testing::TestParamInfo<BadAddress>& instance) { return std::string(instance.param.name); });

// The screenshot's pixels, RGB rows from the top.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Lit(int x, int y) const {
    const uint8_t* pixel = rgb.data() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3;
    return pixel[0] + pixel[1] + pixel[2] > 3 * 128;
  }
};

Screenshot ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Screenshot shot;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return Screenshot{};
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  return shot;
}

TEST_F(PageInChromium, ScreenshotOfTheFinalTextScreenShowsTheCreditLine) {
  const fs::path file = profile_.Path() / "final.png";
  const child::Result page = Chromium({"--hide-scrollbars", "--window-size=1280,960", "--screenshot=" + file.string()},
                                      "tarvolink.html?time=12:00:00.00&scale=nearest", wholeShowBudget);
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  const Screenshot shot = ReadPng(file);
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);

  // The credit line as the text screen draws it, in nearest: the 640 × 400 screen fills the 1280 × 960
  // window, each pixel 2 wide and 2.4 tall; each one is looked at in its middle.
  machine::TextScreen expected;
  expected.Write(creditLine);
  const host::IndexedPicture picture = [&] {
    host::IndexedPicture taken;
    host::TakeTextPicture(expected, false, taken);
    return taken;
  }();
  int mismatches = 0, lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < static_cast<int>(creditLine.size()) * 8; ++x) {
      const bool wanted = picture.indices[static_cast<std::size_t>(y * host::textWidth + x)] != 0;
      lit += wanted;
      mismatches += wanted != shot.Lit(x * 2 + 1, static_cast<int>((y + 0.5) * 2.4));
    }
  }
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
