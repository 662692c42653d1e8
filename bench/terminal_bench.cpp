// The terminal's encoders on a frame of the stream in full flow: sixel and kitty at the sizes
// bench/terminal_pixels runs, beside the half-block canvas and cells of the same terminal.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/show_pictures.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/half_block_canvas.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/pixel_image.h"
#include "host/terminal/sixel_encoder.h"

namespace {

void PixelSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({640, 480})->Args({1045, 784})->Unit(benchmark::kMicrosecond);
}

void BM_SixelFrame(benchmark::State& state) {
  const host::IndexedPicture& picture = bench::Pictures().streamIndices;
  host::terminal::PixelImage image;
  host::terminal::SixelEncoder encoder(256);
  std::string out;
  for (auto _ : state) {
    out.clear();
    host::terminal::DrawPixelImage(picture, host::Scale::nearest, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, image);
    encoder.Encode(image, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_SixelFrame)->Apply(PixelSizes);

void BM_KittyFrame(benchmark::State& state) {
  const host::IndexedPicture& picture = bench::Pictures().streamIndices;
  host::terminal::PixelImage image;
  host::terminal::KittyEncoder encoder;
  std::string out;
  for (auto _ : state) {
    out.clear();
    host::terminal::DrawPixelImage(picture, host::Scale::nearest, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, image);
    encoder.Encode(image, 0, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_KittyFrame)->Apply(PixelSizes);

// The whole screen's cells each time (a frame of the stream changes most of the lit ones).
void BM_HalfBlockFrame(benchmark::State& state) {
  const host::IndexedPicture& picture = bench::Pictures().streamIndices;
  const host::terminal::PictureFit fit = host::terminal::FitPicture(160, 50, {8, 16});
  host::terminal::CellEncoder encoder(host::terminal::ColourDepth::Direct);
  std::vector<host::Rgb> canvas;
  std::string out;
  for (auto _ : state) {
    out.clear();
    encoder.Reset(160, 50);
    host::terminal::DrawOnCanvas(picture, fit, canvas);
    encoder.Encode(canvas, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_HalfBlockFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
