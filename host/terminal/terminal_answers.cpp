// The answers' shapes: ESC [ parameters intermediates final, and the strings ESC _ / ESC P up to
// the string terminator ESC \.
#include "host/terminal/terminal_answers.h"

namespace host::terminal {

namespace {

constexpr char escape = '\x1b';

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7e; }
// A CSI sequence's parameter and intermediate bytes.
bool IsInsideCsi(char c) { return c >= 0x20 && c <= 0x3f; }
// What a string answer holds between its introducer and ESC \ (printable text).
bool IsInsideString(char c) { return c >= 0x20 && c <= 0x7e; }

struct Sequence {
  std::size_t length = 0;  // 0 while it is not all there
  bool answer = false;
  bool broken = false;  // a byte came that cannot belong to it
};

// The sequence at the start of `bytes`, which begins with ESC.
Sequence Measure(std::string_view bytes) {
  if (bytes.size() < 2) return {};
  const char introducer = bytes[1];
  if (introducer == '_' || introducer == 'P') {
    for (std::size_t end = 2; end < bytes.size(); ++end) {
      if (bytes[end] == escape) {
        if (end + 1 >= bytes.size()) return {};
        return bytes[end + 1] == '\\' ? Sequence{end + 2, true, false} : Sequence{2, false, true};
      }
      if (!IsInsideString(bytes[end])) return {2, false, true};
    }
    return {};
  }
  if (introducer == 'O') return bytes.size() < 3 ? Sequence{} : Sequence{3, false};  // a cursor or function key
  if (introducer != '[') return {1, false};  // ESC and what follows: the key reader's to tell
  if (bytes.size() > 2 && bytes[2] == '[') return bytes.size() < 4 ? Sequence{} : Sequence{4, false};  // F1 on the Linux console
  std::size_t end = 2;
  while (end < bytes.size() && IsInsideCsi(bytes[end])) ++end;
  if (end >= bytes.size()) return {};
  if (!IsFinal(bytes[end])) return {2, false, true};
  // A key's sequence never has a private marker (?, >, =, <) nor ends in t.
  const char marker = bytes.size() > 2 ? bytes[2] : '\0';
  const bool answer = (end > 2 && marker >= 0x3c && marker <= 0x3f) || bytes[end] == 't';
  return {end + 1, answer};
}

// The start of a sequence, cut off, that could only be an answer's.
bool AnswerStart(std::string_view held) {
  if (held.size() < 2) return false;
  if (held[1] == '_' || held[1] == 'P') return true;
  return held[1] == '[' && held.size() > 2 && held[2] >= 0x3c && held[2] <= 0x3f;
}

}  // namespace

std::string AnswerFilter::Filter(std::string bytes, std::string* answers) {
  std::string others;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t next = bytes.find(escape, at);
    others.append(bytes, at, next == std::string::npos ? std::string::npos : next - at);
    if (next == std::string::npos) break;
    const Sequence sequence = Measure(std::string_view(bytes).substr(next));
    if (sequence.length == 0) {
      held_ = bytes.substr(next);
      break;
    }
    if (sequence.broken) {
      // Dropped: ESC and its introducer. Passed through: a key's sequence.
    } else if (!sequence.answer) {
      others.append(bytes, next, sequence.length);
    } else if (answers != nullptr) {
      answers->append(bytes, next, sequence.length);
    }
    at = next + sequence.length;
  }
  return others;
}

std::string AnswerFilter::Take(std::string_view chunk, Time now, std::string* answers) {
  std::string bytes = std::exchange(held_, {});
  bytes.append(chunk);
  if (!chunk.empty()) lastByte_ = now;
  return Filter(std::move(bytes), answers);
}

std::string AnswerFilter::ReleaseKey() {
  if (AnswerStart(held_)) return {};
  return std::exchange(held_, {});
}

std::string AnswerFilter::GiveUpStale(Time now, std::string* answers) {
  std::string others;
  while (AnswerStart(held_) && now >= StaleAt()) {
    std::string rest = std::exchange(held_, {}).substr(2);
    others += Filter(std::move(rest), answers);
  }
  return others;
}

bool AnswerFilter::HoldingAnswer() const { return AnswerStart(held_); }

}  // namespace host::terminal
