// The picture scales at the window's and the recordings' sizes, each beside nearest-neighbour
// scaling of the same picture: a column table and whole rows copied, the least a scale can do.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "bench/show_pictures.h"
#include "host/picture/crt_scale.h"
#include "host/picture/scale.h"
#include "host/picture/sharp_scale.h"

namespace {

using host::RgbPicture;

void Nearest(const RgbPicture& source, int width, int height, const std::vector<int>& columnOf, RgbPicture& out) {
  out.width = width, out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  int previous = -1;
  for (int y = 0; y < height; ++y) {
    host::Rgb* line = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const int row = y * source.height / height;
    if (row == previous) {
      std::memcpy(line, line - width, static_cast<std::size_t>(width) * sizeof(host::Rgb));
      continue;
    }
    const host::Rgb* from = source.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(source.width);
    for (int x = 0; x < width; ++x) line[x] = from[columnOf[static_cast<std::size_t>(x)]];
    previous = row;
  }
}

const RgbPicture& Picture(const benchmark::State& state) {
  return state.range(2) != 0 ? bench::Pictures().text : bench::Pictures().stream;
}

void BM_NearestScale(benchmark::State& state) {
  const RgbPicture& source = Picture(state);
  const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<int> columnOf(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columnOf[static_cast<std::size_t>(x)] = x * source.width / width;
  RgbPicture out;
  for (auto _ : state) {
    Nearest(source, width, height, columnOf, out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

void BM_SharpScale(benchmark::State& state) {
  const RgbPicture& source = Picture(state);
  host::SharpScaler scaler;
  RgbPicture out;
  for (auto _ : state) {
    scaler.Scale(source, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

// Every frame a new picture (the scaler keeps the work of a picture shown again): the stream's
// case, and the text screen's when its cursor blinks.
void BM_CrtScale(benchmark::State& state) {
  const std::array<RgbPicture, 2> sources = {Picture(state), [&] {
    RgbPicture other = Picture(state);
    other.pixels[0].red ^= 1;
    return other;
  }()};
  const host::ScanLines lines = state.range(2) != 0 ? host::ScanLines::single : host::ScanLines::doubled;
  host::CrtScaler scaler;
  RgbPicture out;
  std::size_t next = 0;
  for (auto _ : state) {
    scaler.Scale(sources[next], lines, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), out);
    next ^= 1;
    benchmark::DoNotOptimize(out.pixels.data());
  }
}

// The same into a texture's words, as the window draws it.
void BM_CrtScaleToWords(benchmark::State& state) {
  const std::array<RgbPicture, 2> sources = {Picture(state), [&] {
    RgbPicture other = Picture(state);
    other.pixels[0].red ^= 1;
    return other;
  }()};
  const host::ScanLines lines = state.range(2) != 0 ? host::ScanLines::single : host::ScanLines::doubled;
  const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  host::CrtScaler scaler;
  std::vector<uint32_t> words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::size_t next = 0;
  for (auto _ : state) {
    scaler.ScaleToWords(sources[next], lines, width, height, std::as_writable_bytes(std::span(words)),
                        static_cast<std::size_t>(width) * sizeof(uint32_t));
    next ^= 1;
    benchmark::DoNotOptimize(words.data());
  }
}

// The window's texture on the processor path at 1280 × 960, as it is drawn every refresh: nearest
// at the picture's own 320 × 200, sharp at 320 × 960 (SDL stretches both across by a whole factor).
void BM_WindowTexture(benchmark::State& state) {
  const host::IndexedPicture& picture = bench::Pictures().streamIndices;
  const auto scale = static_cast<host::Scale>(state.range(0));
  const host::Size size = host::StretchedDrawSize(scale, {picture.width, picture.height}, {1280, 960});
  host::PictureScaler scaler(scale);
  std::vector<uint32_t> words(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (auto _ : state) {
    scaler.Draw<uint32_t>(picture, size, std::as_writable_bytes(std::span(words)),
                          static_cast<std::size_t>(size.width) * sizeof(uint32_t));
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_WindowTexture)->ArgName("scale")->Unit(benchmark::kMicrosecond)
    ->Arg(static_cast<int>(host::Scale::nearest))->Arg(static_cast<int>(host::Scale::sharp));

// The 1280 × 960 window, a 1080p recording's 1440 × 1080 picture and a 4K one's 2880 × 2160; the
// stream (0) and the text screen (1).
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"w", "h", "text"})->Unit(benchmark::kMicrosecond);
  for (int text : {0, 1}) {
    benchmark->Args({1280, 960, text})->Args({1440, 1080, text})->Args({2880, 2160, text});
  }
}

BENCHMARK(BM_NearestScale)->Apply(Sizes);
BENCHMARK(BM_SharpScale)->Apply(Sizes);
BENCHMARK(BM_CrtScale)->Apply(Sizes);
BENCHMARK(BM_CrtScaleToWords)->ArgNames({"w", "h", "text"})->Unit(benchmark::kMicrosecond)->Args({1280, 960, 0})->Args({1280, 960, 1});

}  // namespace
