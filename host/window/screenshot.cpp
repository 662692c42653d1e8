// Screenshots: the aspect-correct scaling and the never-overwriting numbered files.
#include "host/window/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/png/png_encoder.h"
#include "host/host_error.h"

namespace host {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<uint8_t> EncodedScreenshot(const IndexedPicture& shown, Filter filter, const std::filesystem::path& path) {
  try {
    const RgbPicture scaled = ScreenshotPicture(shown, filter);
    static_assert(sizeof(Rgb) == 3, "an RGB picture is packed RGB bytes");
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(scaled.pixels.data()), scaled.pixels.size() * 3);
    return EncodePng(PngImage{scaled.width, scaled.height, bytes, {}}, compactPng);
  } catch (const host::HostError& error) {
    throw host::HostError(path.string() + ": " + error.what());
  }
}

}  // namespace

RgbPicture ScreenshotPicture(const IndexedPicture& shown, Filter filter) {
  return DrawRgbPicture(shown, filter, Size{screenshotWidth, screenshotHeight});
}

std::filesystem::path SaveScreenshot(const IndexedPicture& shown, Filter filter, const std::filesystem::path& directory,
                                     int& nextNumber) {
  constexpr int lastNumber = 9999;
  for (int number = std::max(nextNumber, 1); number <= lastNumber; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%04d.png", number);
    const std::filesystem::path path = directory / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw host::HostError(path.string() + ": cannot create the screenshot: " + std::strerror(errno));
    try {
      std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
      if (!file) {
        ::close(fd);
        throw host::HostError(path.string() + ": cannot open the screenshot: " + std::strerror(errno));
      }
      const std::vector<uint8_t> png = EncodedScreenshot(shown, filter, path);
      if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size() || std::fflush(file.get()) != 0) {
        throw host::HostError(path.string() + ": cannot write the PNG: " + std::strerror(errno));
      }
      if (std::fclose(file.release()) != 0) {
        throw host::HostError(path.string() + ": cannot write the screenshot: " + std::strerror(errno));
      }
    } catch (const host::HostError&) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);  // the file is ours: created exclusively above
      throw;
    }
    nextNumber = number + 1;
    return path;
  }
  throw host::HostError(directory.string() + ": no free screenshot number up to intro-9999.png");
}

}  // namespace host
