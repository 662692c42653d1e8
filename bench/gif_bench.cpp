// A whole-show GIF as a recording makes it: the recorder taking the GIF's frames (640 × 480,
// a frame every three and a half refreshes) into the GIF writer, its images coded on every core.
// Beside it the same run with the frames scaled and not written, so that the difference is the
// writer's cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "bench/on_machine.h"
#include "host/host_error.h"
#include "host/picture/scaler.h"
#include "host/record/frame_sink.h"
#include "host/record/gif_frames.h"
#include "host/record/recorder.h"
#include "host/posix/unique_fd.h"
#include "host/record/video_format.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "show/show.h"

namespace {

const host::VideoFormat gif = *host::FormatForPath("show.gif");

// The GIF's frames scaled as GifFrames scales them, and dropped.
class ScaledFrames final : public host::FrameSink {
 public:
  ScaledFrames() : indices_(static_cast<std::size_t>(gif.defaultSize.width) * static_cast<std::size_t>(gif.defaultSize.height)) {
    std::iota(sameIndex_.begin(), sameIndex_.end(), uint8_t{0});
  }
  void WriteFrame(const host::IndexedPicture& picture, bool changed) override {
    if (!changed) return;
    host::ScaleNearest(picture, sameIndex_, host::Size{gif.defaultSize.width, gif.defaultSize.height},
                       std::as_writable_bytes(std::span(indices_)), static_cast<std::size_t>(gif.defaultSize.width));
    benchmark::DoNotOptimize(indices_.data());
  }

 private:
  std::array<uint8_t, 256> sameIndex_{};
  std::vector<uint8_t> indices_;
};

void RunShowInto(benchmark::State& state, bool write) {
  for (auto _ : state) {
    std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/tarvolink-bench-XXXXXX");
    const host::UniqueFd fd(::mkstemp(path.data()));
    if (!fd) throw host::HostError("a scratch file for the GIF benchmark in " + path);
    ::unlink(path.c_str());
    const host::FrameRate rate = host::RateOf(gif);
    std::unique_ptr<host::GifFrames> gifFrames;
    ScaledFrames scaledFrames;
    if (write) gifFrames = std::make_unique<host::GifFrames>(fd.Get(), path, gif.defaultSize, rate);
    host::FrameSink& sink = write ? static_cast<host::FrameSink&>(*gifFrames) : scaledFrames;
    host::Recorder recorder(rate, host::RecordingSpan{}, sink);
    machine::Settings settings = bench::FlatOutSettings();
    settings.frameTicks = machine::ticksPerRefresh;  // each frame a refresh, as --record runs it
    const auto pc = std::make_unique<machine::Machine>(settings, std::vector<machine::FrontEnd*>{&recorder});
    if (pc->Run(RunShow) != 0 || !recorder.Complete()) state.SkipWithError("the show did not end with code 0");
    sink.Flush();
    struct stat status {};
    ::fstat(fd.Get(), &status);
    state.counters["bytes"] = static_cast<double>(status.st_size);
    state.counters["frames"] = static_cast<double>(recorder.FramesWritten());
    state.counters["images"] = gifFrames ? static_cast<double>(gifFrames->ImagesWritten()) : 0.0;
    state.counters["video_seconds"] = static_cast<double>(recorder.FramesWritten() * rate.denominator) / static_cast<double>(rate.numerator);
  }
}

void BM_GifWholeShow(benchmark::State& state) { RunShowInto(state, true); }
void BM_GifWholeShowFramesOnly(benchmark::State& state) { RunShowInto(state, false); }

BENCHMARK(BM_GifWholeShow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_GifWholeShowFramesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
