// The program's icon, made at build time from a frame of the show: the tunnel of the first
// emitter phase, the monitor's 4:3 picture cut to its central square, at each size a desktop
// asks for. Usage: show_icon OUTPUT_FOLDER; writes OUTPUT_FOLDER/NxN/apps/tarvolink.png.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/picture/indexed_picture.h"
#include "host/png/png_encoder.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "show/show.h"

namespace {

constexpr std::size_t iconFrame = 1000;  // the same tunnel as docs/tunnel.png
constexpr platform::TimeOfDay iconSeed{12, 0, 0, 0};
constexpr std::array iconSizes{256, 128, 64, 48, 32, 16};

// The picture of one screen write, counted from 1.
class FrameGrab final : public machine::FrontEnd {
 public:
  explicit FrameGrab(std::size_t wanted) : wanted_(wanted) {}
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    if (++written_ == wanted_) picture_ = host::TakePicture(vga, false);
  }
  const std::optional<host::IndexedPicture>& Picture() const { return picture_; }

 private:
  std::size_t wanted_;
  std::size_t written_ = 0;
  std::optional<host::IndexedPicture> picture_;
};

int Brightness(const host::Rgb& colour) { return colour.red + colour.green + colour.blue; }

// The central square of the monitor's picture (a graphics pixel is 1.2 times as tall as wide, so
// 240 columns by the 200 rows) at `size` × `size`: each icon pixel the brightest of the source
// pixels it covers, so that the single-pixel points stay visible at the small sizes.
std::vector<uint8_t> IconPixels(const host::IndexedPicture& frame, int size) {
  constexpr int squareWidth = 240, left = (host::graphicsWidth - squareWidth) / 2;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  const auto span = [size](int position, int length) {
    const int first = position * length / size;
    return std::pair{first, std::max(first + 1, (position + 1) * length / size)};
  };
  for (int y = 0; y < size; ++y) {
    const auto [top, bottom] = span(y, host::graphicsHeight);
    for (int x = 0; x < size; ++x) {
      const auto [first, last] = span(x, squareWidth);
      host::Rgb brightest{0, 0, 0};
      for (int row = top; row < bottom; ++row) {
        for (int column = left + first; column < left + last; ++column) {
          const host::Rgb& colour =
              frame.palette[frame.indices[static_cast<std::size_t>(row * frame.width + column)]];
          if (Brightness(colour) > Brightness(brightest)) brightest = colour;
        }
      }
      rgb.insert(rgb.end(), {brightest.red, brightest.green, brightest.blue});
    }
  }
  return rgb;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw host::HostError(path.string() + ": cannot write the icon");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_icon OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    FrameGrab grab(iconFrame);
    machine::Machine pc(machine::Settings{.fixedTime = iconSeed, .frameTicks = 0}, {&grab});
    pc.Run(ProgramEntry);
    if (!grab.Picture() || grab.Picture()->width != host::graphicsWidth) {
      throw host::HostError("the show wrote no graphics frame " + std::to_string(iconFrame));
    }
    for (const int size : iconSizes) {
      const std::vector<uint8_t> pixels = IconPixels(*grab.Picture(), size);
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      WriteFile(std::filesystem::path(argv[1]) / folder / "apps" / "tarvolink.png",
                host::EncodePng(host::PngImage{size, size, pixels, {}}, host::compactPng));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "show_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
