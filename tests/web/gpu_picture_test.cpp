// The page's picture drawn by WebGL 2 in headless Chromium (its software GL) against the
// processor's picture of the same moment: a stream frame, a morph frame, the white flash and the
// final text screen with its cursor, each at a whole multiple, just above one and 16:9 with bars,
// in every scale; every channel of every pixel within 2 levels.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "show/show_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

struct GoldenFrame {
  const char* name;
  uint64_t refresh;  // the player's moment: the page is paused and stepped there
  bool text;         // the final screen, taken by the page while its cursor is shown
};

constexpr GoldenFrame goldenFrames[] = {
    {"stream", 350, false},
    {"morph", 4030, false},  // the collapse
    {"flash", 4285, false},  // the white flash, fading
    {"text", 4353, true},    // after the end, the cursor shown
};

// The moment, in seconds of virtual time, whose picture the player shows at `refresh`: the middle
// of the refresh before, the one scanned out as that refresh begins.
std::string MomentOf(uint64_t refresh) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.6f", (static_cast<double>(refresh) - 0.5) * 359200.0 / 25175000.0);
  return text.data();
}

// The frame (the page's size in CSS pixels, one device pixel each) and where the canvas stands in it.
struct PageSize {
  int width, height;
  int canvasX;  // the bars' width beside a 4:3 canvas
};

constexpr PageSize pageSizes[] = {
    {1600, 1200, 0},   // 5 × 6 of mode 13h: sharp is nearest here
    {1604, 1203, 0},   // just above it
    {1280, 720, 160},  // 16:9: a 960 × 720 canvas between bars
};

constexpr const char* scales[] = {"nearest", "sharp", "crt"};

// The data-* attributes of each <pre class="case"> in a dumped DOM, in order.
std::vector<std::map<std::string, std::string>> Cases(const std::string& dom) {
  std::vector<std::map<std::string, std::string>> cases;
  for (std::size_t at = dom.find("<pre class=\"case\""); at != std::string::npos; at = dom.find("<pre class=\"case\"", at + 1)) {
    const std::string tag = dom.substr(at, dom.find('>', at) - at);
    std::map<std::string, std::string>& noted = cases.emplace_back();
    for (std::size_t name = tag.find(" data-"); name != std::string::npos; name = tag.find(" data-", name + 1)) {
      const std::size_t equals = tag.find("=\"", name);
      noted[tag.substr(name + 6, equals - name - 6)] = tag.substr(equals + 2, tag.find('"', equals + 2) - equals - 2);
    }
  }
  return cases;
}

// The processor's picture of `frame` at `size` in `scale`, as the program writes it, as RGB bytes.
std::vector<uint8_t> ProcessorPicture(const GoldenFrame& frame, const PageSize& size, const char* scale,
                                      const fs::path& scratch) {
  const fs::path png = scratch / "picture.png";
  const child::Result written =
      child::Run(INTRO_BINARY, {"--time", "12:00:00.00", "--picture", png.string(), "--at", MomentOf(frame.refresh), "--picture-size",
                                std::to_string(size.width) + "x" + std::to_string(size.height), "--scale", scale, "--force"});
  EXPECT_EQ(written.exitCode, 0) << written.standardError;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  EXPECT_EQ(image.width, static_cast<png_uint_32>(size.width));
  return rgb;
}

class WebGlPicture : public ::testing::TestWithParam<GoldenFrame> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new scratch::TemporaryDirectory;
    fs::copy_file(fs::path(INTRO_WEB_DIR) / "tarvolink.html", folder_->Path() / "tarvolink.html");
    fs::copy_file(fs::path(INTRO_SOURCE_DIR) / "tests/web/gpu_harness.html", folder_->Path() / "gpu_harness.html");
    server_ = new loopback::Server(fs::path(INTRO_SOURCE_DIR) / "web/serve", folder_->Path());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
  }

  static inline scratch::TemporaryDirectory* folder_ = nullptr;
  static inline loopback::Server* server_ = nullptr;
  scratch::TemporaryDirectory profile_;
};

TEST_P(WebGlPicture, IsTheProcessorsWithinTwoLevelsAtEveryPixel) {
  const GoldenFrame& frame = GetParam();
  std::string cases;
  for (const PageSize& size : pageSizes) {
    for (const char* scale : scales) {
      const std::string sizeName = std::to_string(size.width) + "x" + std::to_string(size.height);
      const std::vector<uint8_t> rgb = ProcessorPicture(frame, size, scale, profile_.Path());
      ASSERT_FALSE(rgb.empty()) << "no picture from the program at " << sizeName;
      std::ofstream(folder_->Path() / (std::string(frame.name) + "-" + scale + "-" + sizeName + ".rgb"), std::ios::binary)
          .write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
      if (!cases.empty()) cases += ',';
      cases.append(scale).append(":").append(sizeName).append(":").append(std::to_string(size.canvasX));
    }
  }
  // Chromium's software WebGL 2 (SwiftShader through ANGLE).
  // The final screen is reached by playing through the end, from a little before it.
  const std::string from = MomentOf(frame.text ? show::defaultShowRefreshes - 20 : frame.refresh);
  const std::string page = "gpu_harness.html?from=" + from + "&refresh=" + std::to_string(frame.refresh) +
                           "&frame=" + frame.name + "&cases=" + cases + (frame.text ? "&text" : "");
  const child::Result run = child::Run(
      "/usr/bin/timeout", {"300", "chromium", "--headless=new", "--no-sandbox", "--no-first-run", "--use-gl=angle",
                           "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--hide-scrollbars",
                           "--window-size=1700,1300", "--user-data-dir=" + profile_.Path().string(),
                           "--virtual-time-budget=600000", "--dump-dom", server_->Address() + page});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto reported = Cases(run.standardOutput);
  ASSERT_EQ(reported.size(), std::size(pageSizes) * std::size(scales)) << run.standardOutput.substr(0, 3000);
  for (const auto& noted : reported) {
    const std::string which = noted.at("scale") + " at " + noted.at("size");
    ASSERT_EQ(noted.at("renderer"), "gpu") << which << ": WebGL 2 did not draw in this Chromium ("
                                           << (noted.contains("stats") ? noted.at("stats") : "no stats") << ")";
    ASSERT_FALSE(noted.contains("failed")) << which << ": " << noted.at("failed");
    const PageSize& size = pageSizes[static_cast<std::size_t>(&noted - reported.data()) / std::size(scales)];
    EXPECT_EQ(noted.at("canvas"), std::to_string(size.width - 2 * size.canvasX) + "x" + std::to_string(size.height)) << which;
    EXPECT_EQ(noted.at("over"), "0") << which << ": " << noted.at("over") << " channels more than 2 levels off, the first at "
                                     << noted.at("first-over") << " (worst " << noted.at("worst") << ", refresh "
                                     << noted.at("moment") << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenFrames, WebGlPicture, ::testing::ValuesIn(goldenFrames),
                         [](const ::testing::TestParamInfo<GoldenFrame>& frame) { return std::string(frame.param.name); });

}  // namespace
