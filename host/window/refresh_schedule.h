// Which display refreshes the window shows, and when: real-time pacing against the host's vsync.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/pacing/pacer.h"

namespace host {

// The machine refreshes its display 70.086 times a virtual second; the host shows a picture at
// each of its own vsyncs (often 60 a second). At each refresh the schedule sleeps until the
// refresh's wall-clock moment, then decides: show it when it will still be the newest refresh
// whose moment has passed at the host's next vsync; pass it over when a newer one will be. A
// host that falls behind skips refreshes to catch up; the show's own time never speeds up, and a
// stall longer than the pacer's limit (a suspended laptop) moves the pacer's anchor on.
class RefreshSchedule {
 public:
  enum class Verdict {
    Show,        // present this refresh now
    Superseded,  // a newer refresh will be due by the host's next vsync
    Late,        // the host reached this refresh after the next one was already due
  };

  struct Statistics {
    uint64_t shown = 0;
    uint64_t superseded = 0;
    uint64_t late = 0;
    std::chrono::nanoseconds latestLag{0};  // how late the host reached the latest refresh
    std::chrono::nanoseconds worstLag{0};
    uint64_t Dropped() const { return superseded + late; }
  };

  // `hostFramePeriod`: the time between two of the host's vsyncs.
  RefreshSchedule(host::WallClock& clock, std::chrono::nanoseconds hostFramePeriod);

  // Called at the start of display refresh number `refresh`; sleeps until its moment if early.
  Verdict AtRefresh(uint64_t refresh);

  // The picture AtRefresh chose is drawn and its present begins now. Drawing is no wait for the
  // display, however long a scale takes: only the time from here counts as the present's. A
  // front end that does not say so has the whole time since AtRefresh counted.
  void PresentStarts() { presentStartedAt_ = clock_.Now(); }

  // The refresh AtRefresh chose has been presented. A present that waited for the display (a
  // quarter of a host frame or more) returned at a vsync, which sets the phase of the host's
  // vsyncs; one that did not wait leaves the expected phase as it was. Either way, the next
  // picture is for the vsync one host frame on.
  void Presented();

  void SetHostFramePeriod(std::chrono::nanoseconds period) { hostFramePeriod_ = period; }
  // Real time starts afresh at the next refresh (after a pause, or where a seek arrived): it is
  // shown at once and the ones after it paced from there.
  void Restart() { pacer_.Restart(); }
  const Statistics& Stats() const { return statistics_; }

 private:
  host::WallClock& clock_;
  host::Pacer pacer_;
  std::chrono::nanoseconds hostFramePeriod_;
  std::optional<host::WallClock::Time> nextVsync_;  // unknown before the first picture
  host::WallClock::Time target_{};     // the vsync the picture being presented is for
  host::WallClock::Time presentStartedAt_{};  // when it was chosen, or when its present began
  Statistics statistics_;
};

// One line: "window: 3951 refreshes shown, 509 dropped (505 between host vsyncs, 4 late); lag
// latest 0.00 ms, worst 1.52 ms".
std::string FormatStatistics(const RefreshSchedule::Statistics& statistics);

}  // namespace host
