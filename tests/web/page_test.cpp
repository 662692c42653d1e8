// The page in headless Chromium, from a server on 127.0.0.1: a whole show in virtual time, a
// Ctrl+C, bad settings in the address, and a screenshot of the final text screen.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "machine/text_screen.h"
#include "show/show.h"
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
    fs::copy_file(fs::path(INTRO_WEB_DIR) / "intro.html", folder_->Path() / "intro.html");
    fs::copy_file(fs::path(INTRO_SOURCE_DIR) / "tests/web/break_harness.html", folder_->Path() / "break_harness.html");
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
  const child::Result page = Chromium({"--dump-dom"}, "intro.html?time=12:00:00.00&hashes", wholeShowBudget);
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
}

struct BadAddress {
  const char* name;
  const char* query;
  const char* message;
};

class BadSettings : public PageInChromium, public ::testing::WithParamInterface<BadAddress> {};

TEST_P(BadSettings, ShowTheirMessageAndPlayNothing) {
  const child::Result page = Chromium({"--dump-dom"}, std::string("intro.html") + GetParam().query, "2000");
  ASSERT_EQ(page.exitCode, 0) << page.standardError;
  EXPECT_EQ(ElementText(page.standardOutput, "message").value_or("(none)"), GetParam().message);
  EXPECT_EQ(Attribute(page.standardOutput, "data-exit-code"), "2");
  EXPECT_EQ(Attribute(page.standardOutput, "data-first-frame-ms"), "(none)");  // nothing was drawn
}

INSTANTIATE_TEST_SUITE_P(
    Address, BadSettings,
    ::testing::Values(
        BadAddress{"HourOutOfRange", "?time=25:00:00.00", "?time=: '25:00:00.00' is not a time of day HH:MM:SS.hh"},
        BadAddress{"SpeedBelowOne", "?time=12:00:00.00&speed=0.5",
                   "?speed=: '0.5' is neither a number of frames a second of at least 1 nor max"},
        BadAddress{"UnknownScale", "?scale=blur", "?scale=: 'blur' is none of nearest, sharp, crt"},
        BadAddress{"UnknownSetting", "?volume=11", "?volume= is not a setting of this program"}),
    [](const ::testing::TestParamInfo<BadAddress>& info) { return std::string(info.param.name); });

// The screenshot's pixels, RGB rows from the top.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Lit(int x, int y) const {
    const uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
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
                                      "intro.html?time=12:00:00.00&scale=nearest", wholeShowBudget);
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
      const bool wanted = picture.indices[static_cast<std::size_t>(y) * host::textWidth + x] != 0;
      lit += wanted;
      mismatches += wanted != shot.Lit(x * 2 + 1, static_cast<int>((y + 0.5) * 2.4));
    }
  }
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
