// Screenshots: the aspect-correct scaling and the never-overwriting numbered files.
#include "host/window/screenshot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/files/new_file.h"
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
  const auto nameOf = [&directory](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%04d.png", number);
    return directory / name;
  };
  // Written whole under a temporary name first; then the lowest free number takes it, so a
  // screenshot never replaces a file, a link there is never followed, and a failed or
  // interrupted one leaves nothing.
  files::NewFile file(directory);
  const std::filesystem::path shownName = directory / "intro-NNNN.png";
  {
    const int fd = ::dup(file.Descriptor());
    std::unique_ptr<std::FILE, FileCloser> stream(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
    if (!stream) {
      if (fd >= 0) ::close(fd);
      throw host::HostError(shownName.string() + ": cannot open the screenshot: " + std::strerror(errno));
    }
    const MonitorPicture scaled = ScreenshotPicture(shown);
    WriteRgbPng(stream.get(), shownName, scaled.width, scaled.height, scaled.pixels);
    if (std::fclose(stream.release()) != 0) {
      throw host::HostError(shownName.string() + ": cannot write the screenshot: " + std::strerror(errno));
    }
  }
  file.Close(shownName);
  for (int number = std::max(nextNumber, 1); number <= lastNumber; ++number) {
    if (!file.Publish(nameOf(number), files::Replace::Never)) continue;
    nextNumber = number + 1;
    return nameOf(number);
  }
  throw host::HostError(directory.string() + ": no free screenshot number up to intro-9999.png");
}

}  // namespace host
