// Screenshots: the aspect-correct scaling and the never-overwriting numbered files.
#include "host/window/screenshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/files/new_file.h"
#include "host/png/png_encoder.h"
#include "host/host_error.h"

namespace host {

namespace {

std::vector<uint8_t> EncodedScreenshot(const IndexedPicture& shown, Scale scale, const std::filesystem::path& path) {
  try {
    const RgbPicture scaled = ScreenshotPicture(shown, scale);
    static_assert(sizeof(Rgb) == 3, "an RGB picture is packed RGB bytes");
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(scaled.pixels.data()), scaled.pixels.size() * 3);
    return EncodePng(PngImage{scaled.width, scaled.height, bytes, {}}, compactPng);
  } catch (const host::HostError& error) {
    throw host::HostError(path.string() + ": " + error.what());
  }
}

}  // namespace

RgbPicture ScreenshotPicture(const IndexedPicture& shown, Scale scale) {
  return DrawRgbPicture(shown, scale, Size{screenshotWidth, screenshotHeight});
}

std::filesystem::path SaveScreenshot(const IndexedPicture& shown, Scale scale, const std::filesystem::path& directory,
                                     int& nextNumber) {
  constexpr int lastNumber = 9999;
  const auto nameOf = [&directory](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "tarvolink-%04d.png", number);
    return directory / name;
  };
  // Written whole under a temporary name first; then the lowest free number takes it, so a
  // screenshot never replaces a file, a link there is never followed, and a failed or
  // interrupted one leaves nothing.
  const std::filesystem::path shownName = directory / "tarvolink-NNNN.png";
  const std::vector<uint8_t> png = EncodedScreenshot(shown, scale, shownName);
  files::NewFile file(directory);
  file.Write(png, shownName);
  file.Close(shownName);
  for (int number = std::max(nextNumber, 1); number <= lastNumber; ++number) {
    if (!file.Publish(nameOf(number), files::Replace::Never)) continue;
    nextNumber = number + 1;
    return nameOf(number);
  }
  throw host::HostError(directory.string() + ": no free screenshot number up to tarvolink-9999.png");
}

}  // namespace host
