// The memory a recording's frames take at once, in this program and in the encoder, against what
// the machine has: a size that cannot fit is refused before anything starts, rather than failing
// (or taking the machine's swap) part way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/record/record_options.h"

namespace host {

// The fewest bytes the recording's frames in flight take: the frames drawn ahead by the drawers
// `workers` cores give (at most VideoFrames::mostDrawers) with each drawer's pictures, and (for H.264) the frames the encoder holds on `cores`
// threads. A lower bound: a refused size could never have been recorded.
uint64_t RecordingMemoryNeed(const RecordOptions& options, unsigned workers, unsigned cores);

// The memory the machine has available now (MemAvailable, else the free physical pages); none
// when it cannot say.
std::optional<uint64_t> AvailableMemory();

// The line that refuses the recording when its need is over `available`; none when it fits.
std::optional<std::string> RecordingMemoryRefusal(const RecordOptions& options, unsigned workers, unsigned cores,
                                                  uint64_t available);

}  // namespace host
