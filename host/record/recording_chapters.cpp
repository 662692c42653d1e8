// The show's chapters placed on a recording's frames.
#include "host/record/recording_chapters.h"

#include <algorithm>
#include <limits>

#include "host/player/chapters.h"

namespace host {

namespace {

using machine::ticksPerRefresh;

// Turns the show's chapters, given in refreshes, into frame ranges of one video and then into
// metadata text. RefreshesBefore rounds up, so it gives both the count of refreshes that start
// before a moment and the number of the first one at or after it, which matches the recorder's own
// limits. FramesBefore then converts refreshes to frames.
uint64_t RefreshesBefore(machine::Tick moment) { return (moment + ticksPerRefresh - 1) / ticksPerRefresh; }

// The metadata format's special characters, each after a backslash.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::vector<VideoChapter> VideoChapters(const RecordingSpan& span, FrameRate rate, machine::Tick frameTicks) {
  if (frameTicks != ticksPerRefresh) return {};
  const std::span<const Chapter> chapters = ShowChapters();
  const uint64_t first = RefreshesBefore(span.from);  // the first refresh recorded
  const machine::Tick ends = std::min(chapters.back().firstRefresh * ticksPerRefresh + span.tail,
                                      span.to.value_or(std::numeric_limits<machine::Tick>::max()));
  const uint64_t refreshes = RefreshesBefore(ends);
  // Also keeps the unsigned subtraction below from wrapping.
  if (refreshes <= first) return {};
  const uint64_t frames = FramesBefore(rate, refreshes - first);
  std::vector<VideoChapter> placed;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // With chapters at refreshes 0, 100 and 200 and a first refresh of 150, the first is skipped,
    // the second starts at frame 0 and the third at FramesBefore(rate, 50).
    const bool endsBefore = i + 1 < chapters.size() && chapters[i + 1].firstRefresh <= first;
    if (endsBefore) continue;
    const uint64_t start =
        placed.empty() || chapters[i].firstRefresh <= first ? 0 : FramesBefore(rate, chapters[i].firstRefresh - first);
    if (start >= frames) break;
    if (!placed.empty() && placed.back().startFrame == start) placed.pop_back();  // shorter than a frame
    if (!placed.empty()) placed.back().endFrame = start;
    // The end is provisional: the next chapter kept cuts it to its own start.
    placed.push_back(VideoChapter{chapters[i].title, start, frames});
  }
  return placed;
}

std::string ChapterMetadata(std::span<const VideoChapter> chapters, FrameRate rate) {
  if (chapters.empty()) return {};
  // A frame is the time base: denominator / numerator of a second.
  const std::string timeBase = std::to_string(rate.denominator) + "/" + std::to_string(rate.numerator);
  std::string text = ";FFMETADATA1\n";
  for (const VideoChapter& chapter : chapters) {
    text += "[CHAPTER]\nTIMEBASE=" + timeBase + "\nSTART=" + std::to_string(chapter.startFrame) +
            "\nEND=" + std::to_string(chapter.endFrame) + "\ntitle=" + Escaped(chapter.title) + "\n";
  }
  return text;
}

}  // namespace host
