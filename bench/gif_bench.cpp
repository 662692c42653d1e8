// A whole-show GIF written by the GIF writer, as a recording makes it: 640 × 480, every second
// refresh (delays of 3 and 2 hundredths), mode 13h's indices scaled by nearest-neighbour and the
// text screen's 16 colours as indices. Beside it the same run with the frames made and not
// written, so that the difference is the writer's cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/on_machine.h"
#include "bench/show_pictures.h"
#include "host/host_error.h"
#include "host/picture/scaler.h"
#include "host/record/gif_encoder.h"
#include "host/record/unique_fd.h"
#include "machine/clock.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "show/show.h"

namespace {

constexpr int gifWidth = 640, gifHeight = 480;

class GifFrames final : public machine::FrontEnd {
 public:
  explicit GifFrames(host::GifEncoder* encoder) : encoder_(encoder), indices_(gifWidth * gifHeight) {}

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) override {
    if (refresh % 2 != 0) return;
    // The moment of each frame in hundredths, rounded: delays of 3 and 2 in turn.
    const auto hundredths = [](uint64_t r) { return (r * machine::ticksPerRefresh * 100 + machine::ticksPerSecond / 2) / machine::ticksPerSecond; };
    const int delay = static_cast<int>(hundredths(refresh + 2) - hundredths(refresh));
    host::RgbPalette palette{};
    if (vga.InTextMode()) {
      TextIndices(vga, palette);
    } else {
      palette = host::ExpandDac(vga.Dac());
      const uint8_t* pixels = vga.Pixels().data();
      for (int y = 0; y < gifHeight; ++y) {
        const uint8_t* row = pixels + (y * 200 / gifHeight) * 320;
        uint8_t* to = indices_.data() + y * gifWidth;
        for (int x = 0; x < gifWidth; ++x) to[x] = row[x / 2];
      }
    }
    ++frames_;
    if (encoder_ != nullptr) encoder_->AddFrame(indices_, palette, delay);
    benchmark::DoNotOptimize(indices_.data());
  }

  uint64_t Frames() const { return frames_; }

 private:
  // The text screen drawn, then each colour given an index of its own.
  void TextIndices(const machine::Vga& vga, host::RgbPalette& palette) {
    text_ = bench::AtOwnSize(host::TakePicture(vga, true));
    int used = 0;
    for (int y = 0; y < gifHeight; ++y) {
      const host::Rgb* row = text_.pixels.data() + (y * 400 / gifHeight) * 640;
      for (int x = 0; x < gifWidth; ++x) {
        int index = 0;
        while (index < used && !(palette[static_cast<std::size_t>(index)] == row[x])) ++index;
        if (index == used && used < 256) palette[static_cast<std::size_t>(used++)] = row[x];
        indices_[static_cast<std::size_t>(y * gifWidth + x)] = static_cast<uint8_t>(index);
      }
    }
  }

  host::GifEncoder* encoder_;
  std::vector<uint8_t> indices_;
  host::RgbPicture text_;
  uint64_t frames_ = 0;
};

void RunShowInto(benchmark::State& state, bool write) {
  for (auto _ : state) {
    std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/intro-bench-XXXXXX");
    const host::UniqueFd fd(::mkstemp(path.data()));
    if (!fd) throw host::HostError("a scratch file for the GIF benchmark in " + path);
    ::unlink(path.c_str());
    std::optional<host::GifEncoder> encoder;
    if (write) encoder.emplace(fd.Get(), path, gifWidth, gifHeight);
    GifFrames frames(write ? &*encoder : nullptr);
    machine::Settings settings = bench::FlatOutSettings();
    settings.frameTicks = machine::ticksPerRefresh;  // each frame a refresh, as the show is seen
    const auto pc = std::make_unique<machine::Machine>(settings, std::vector<machine::FrontEnd*>{&frames});
    if (pc->Run(RunShow) != 0) state.SkipWithError("the show did not end with code 0");
    if (encoder) encoder->Finish();
    struct stat status {};
    ::fstat(fd.Get(), &status);
    state.counters["bytes"] = static_cast<double>(status.st_size);
    state.counters["frames"] = static_cast<double>(frames.Frames());
    state.counters["images"] = encoder ? static_cast<double>(encoder->ImagesWritten()) : 0.0;
    state.counters["video_seconds"] = static_cast<double>(2 * frames.Frames() * machine::ticksPerRefresh) / static_cast<double>(machine::ticksPerSecond);
  }
}

void BM_GifWholeShow(benchmark::State& state) { RunShowInto(state, true); }
void BM_GifWholeShowFramesOnly(benchmark::State& state) { RunShowInto(state, false); }

BENCHMARK(BM_GifWholeShow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_GifWholeShowFramesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
