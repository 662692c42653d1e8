// Takes the benchmark pictures from a seeded run of the whole show.
#include "bench/show_pictures.h"

#include <memory>

#include "bench/on_machine.h"
#include "host/host_error.h"
#include "machine/clock.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "show/show.h"

namespace bench {

namespace {

constexpr uint64_t streamRefresh = 1500;  // about 21 s in: the stream at its fullest

class PictureGrab final : public machine::FrontEnd {
 public:
  explicit PictureGrab(ShowPictures& pictures) : pictures_(pictures) {}
  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) override {
    if (refresh == streamRefresh) {
      pictures_.streamIndices = host::TakePicture(vga, false);
      pictures_.stream = AtOwnSize(pictures_.streamIndices);
    }
  }
  void ProgramEnded(const machine::Vga& vga, machine::Tick, int) override {
    pictures_.text = AtOwnSize(host::TakePicture(vga, true));
  }

 private:
  ShowPictures& pictures_;
};

ShowPictures Take() {
  ShowPictures pictures;
  PictureGrab grab(pictures);
  machine::Settings settings = FlatOutSettings();
  settings.frameTicks = machine::ticksPerRefresh;  // each frame a refresh, as the show is seen
  const auto pc = std::make_unique<machine::Machine>(settings, std::vector<machine::FrontEnd*>{&grab});
  if (pc->Run(RunShow) != 0 || pictures.stream.pixels.empty() || pictures.text.width != host::textWidth) {
    throw host::HostError("taking the benchmark pictures: the show did not run to its end");
  }
  return pictures;
}

}  // namespace

const ShowPictures& Pictures() {
  static const ShowPictures pictures = Take();
  return pictures;
}

}  // namespace bench
