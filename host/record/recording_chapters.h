// The chapters a video recording carries: the show's chapters at the video's own frames (its
// --from, --to and frame rate), and the ffmpeg metadata text that gives them to the encoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/recorder.h"
#include "host/record/video_format.h"
#include "machine/clock.h"

namespace host {

struct VideoChapter {
  std::string_view title;
  uint64_t startFrame;  // the first frame that shows it (0 for the first the video holds)
  uint64_t endFrame;    // the next chapter's start, or the video's end
  friend bool operator==(const VideoChapter&, const VideoChapter&) = default;
};

// The chapters a recording of `span` at `rate` holds: those that end before its first frame or
// begin after its last are left out, and the first kept starts at frame 0. None when the
// processor runs at another speed than the default (`frameTicks`), where the show's chapters are
// elsewhere. The last ends where the recording does, counted from the credit line's first
// refresh and the tail (at most a refresh later than the program's own end makes it).
std::vector<VideoChapter> VideoChapters(const RecordingSpan& span, FrameRate rate, machine::Tick frameTicks);

// ";FFMETADATA1" and a [CHAPTER] block a chapter, in frames of `rate`; empty for no chapters.
std::string ChapterMetadata(std::span<const VideoChapter> chapters, FrameRate rate);

}  // namespace host
