// The recording's memory: its frames in flight counted from the plan, and the machine's from
// /proc/meminfo.
#include "host/record/recording_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/picture/scale.h"
#include "host/record/video_format.h"
#include "host/record/video_frames.h"

namespace host {

namespace {

uint64_t Pixels(int width, int height) { return uint64_t(width) * uint64_t(height); }

// The frames an H.264 encoder holds besides the one it is given, at the least: its frame threads
// (one and a half a core), their references and the frames it looks ahead.
uint64_t EncoderFrames(unsigned cores) { return 16 + 4 * uint64_t{cores}; }

std::string Gigabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

}  // namespace

uint64_t RecordingMemoryNeed(const RecordOptions& options, unsigned workers, unsigned cores) {
  const VideoPlan plan = PlanVideo(options.format, options.size, options.scale, options.rate);
  const uint64_t pipeFrame = plan.PipeFrameBytes();
  uint64_t need = pipeFrame;  // the frame written last, kept for repeats
  if (plan.DrawnHere()) {
    // The frames in flight, each drawn in full; each drawer scales into an RGB picture of its own.
    const unsigned drawers = VideoFrames::Drawers(plan, workers);
    need += VideoFrames::FramesInFlight(drawers) * pipeFrame +
            uint64_t{drawers} * Pixels(plan.picture.width, plan.picture.height) * 3;
  }
  if (options.format.container == Container::Mp4) {
    need += EncoderFrames(cores) * Pixels(plan.frame.width, plan.frame.height) * 3 / 2;  // YUV 4:2:0
  }
  return need;
}

std::optional<uint64_t> AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    std::istringstream fields(line);
    std::string name;
    uint64_t kilobytes = 0;
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) return uint64_t(pages) * uint64_t(pageSize);
  return std::nullopt;
}

std::optional<std::string> RecordingMemoryRefusal(const RecordOptions& options, unsigned workers, unsigned cores,
                                                  uint64_t available) {
  const uint64_t need = RecordingMemoryNeed(options, workers, cores);
  if (need <= available) return std::nullopt;
  return "--record-size " + std::to_string(options.size.width) + "x" + std::to_string(options.size.height) + " in " +
         std::string(ScaleName(options.scale)) + ": its frames in flight need at least " + Gigabytes(need) +
         " of memory, and this machine has " + Gigabytes(available) + " available";
}

}  // namespace host
