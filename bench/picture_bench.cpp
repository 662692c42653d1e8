// The still picture at 5120 × 3840 in each scale: its drawing beside its PNG encoding, as the
// program encodes it (2: striped, on every core), the same on one thread (1), and with libpng's
// defaults (0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bench/show_pictures.h"
#include "host/png/png_encoder.h"
#include "host/png/striped_png.h"
#include "host/posix/usable_cores.h"

namespace {

// Times the enlarging of one picture from the show and, separately, its encoding as PNG. The
// registrations at the end pass the case as integers: the first argument is the scale, which
// ScaleOf turns back into the enum, and the second picks the encoder. The encoding benchmark draws
// its picture before the timed loop, so only the encoder is measured there.
constexpr host::Size pictureSize{5120, 3840};

// The cast is unchecked, so the argument must come from a host::Scale value, as the registrations
// below ensure.
host::Scale ScaleOf(const benchmark::State& state) { return static_cast<host::Scale>(state.range(0)); }

// The picture is a new value in each iteration, so creating and releasing it count towards the
// time.
void BM_PictureDraw(benchmark::State& state) {
  for (auto _ : state) {
    const host::RgbPicture drawn = host::DrawRgbPictureOnBlack(bench::Pictures().streamIndices, ScaleOf(state), pictureSize);
    benchmark::DoNotOptimize(drawn.pixels.data());
  }
}

void BM_PictureEncode(benchmark::State& state) {
  const host::RgbPicture drawn = host::DrawRgbPictureOnBlack(bench::Pictures().streamIndices, ScaleOf(state), pictureSize);
  // Viewing the pixels as bytes relies on an Rgb being exactly three bytes without padding: 5120 ×
  // 3840 × 3 = 58,982,400 bytes. The span owns nothing, so drawn must outlive it.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(drawn.pixels.data()), drawn.pixels.size() * 3);
  const host::PngImage image{drawn.width, drawn.height, bytes, {}};
  std::vector<uint8_t> png;
  for (auto _ : state) {
    if (state.range(1) == 0) {
      host::EncodePng(image, host::compactPng, png);
    } else {
      // Argument 1 asks for one thread; any other value except 0 takes the number of usable cores.
      host::EncodeStripedPng(image, host::picturePng, state.range(1) == 1 ? 1 : host::posix::UsableCores(), png);
    }
    benchmark::DoNotOptimize(png.data());
  }
  // The size of the last encoding, to weigh against the time each encoder takes.
  state.counters["bytes"] = static_cast<double>(png.size());
}

constexpr host::Scale scales[] = {host::Scale::nearest, host::Scale::sharp, host::Scale::crt};

BENCHMARK(BM_PictureDraw)->ArgNames({"scale"})->Unit(benchmark::kMillisecond)->Iterations(2)->Apply([](auto* benchmark) {
  for (const host::Scale scale : scales) benchmark->Arg(static_cast<int64_t>(scale));
});
// Three scales with two encoders make six runs. Encoder 0 is registered separately because the
// iteration count belongs to a whole registration.
BENCHMARK(BM_PictureEncode)->ArgNames({"scale", "encoder"})->Unit(benchmark::kMillisecond)->Iterations(2)->Apply([](auto* benchmark) {
  for (const host::Scale scale : scales) {
    for (const int64_t encoder : {1, 2}) benchmark->Args({static_cast<int64_t>(scale), encoder});
  }
});
// libpng's defaults take seconds at this size: once a repetition.
BENCHMARK(BM_PictureEncode)->ArgNames({"scale", "encoder"})->Unit(benchmark::kMillisecond)->Iterations(1)->Apply([](auto* benchmark) {
  for (const host::Scale scale : scales) benchmark->Args({static_cast<int64_t>(scale), 0});
});

}  // namespace
