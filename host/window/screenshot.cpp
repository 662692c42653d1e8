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
#include <string>

#include "host/png/png_writer.h"
#include "host/host_error.h"

namespace host {

namespace {

int CentreSample(int destination, int sourceSize, int destinationSize) {
  return static_cast<int>((int64_t{2} * destination + 1) * sourceSize / (int64_t{2} * destinationSize));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

MonitorPicture ScreenshotPicture(const MonitorPicture& shown) {
  MonitorPicture scaled;
  scaled.width = screenshotWidth;
  scaled.height = screenshotHeight;
  scaled.pixels.resize(static_cast<std::size_t>(screenshotWidth) * screenshotHeight);
  if (shown.width <= 0 || shown.height <= 0) return scaled;
  for (int y = 0; y < screenshotHeight; ++y) {
    const Rgb* sourceRow = shown.pixels.data() + static_cast<std::size_t>(CentreSample(y, shown.height, screenshotHeight)) * shown.width;
    Rgb* row = scaled.pixels.data() + static_cast<std::size_t>(y) * screenshotWidth;
    for (int x = 0; x < screenshotWidth; ++x) row[x] = sourceRow[CentreSample(x, shown.width, screenshotWidth)];
  }
  return scaled;
}

std::filesystem::path SaveScreenshot(const MonitorPicture& shown, const std::filesystem::path& directory,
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
      const MonitorPicture scaled = ScreenshotPicture(shown);
      WriteRgbPng(file.get(), path, scaled.width, scaled.height, scaled.pixels);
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
