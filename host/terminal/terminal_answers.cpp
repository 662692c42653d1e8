// The answers' shapes: ESC [ parameters intermediates final, and the strings ESC _ / ESC P up to
// the string terminator ESC \.
#include "host/terminal/terminal_answers.h"

namespace host::terminal {

namespace {

constexpr char escape = '\x1b';

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7e; }

struct Sequence {
  std::size_t length = 0;  // 0 while it is not all there
  bool answer = false;
};

// The sequence at the start of `bytes`, which begins with ESC.
Sequence Measure(std::string_view bytes) {
  if (bytes.size() < 2) return {};
  const char introducer = bytes[1];
  if (introducer == '_' || introducer == 'P') {
    const std::size_t end = bytes.find("\x1b\\", 2);
    return end == std::string_view::npos ? Sequence{} : Sequence{end + 2, true};
  }
  if (introducer == 'O') return bytes.size() < 3 ? Sequence{} : Sequence{3, false};  // a cursor or function key
  if (introducer != '[') return {1, false};  // ESC and what follows: the key reader's to tell
  if (bytes.size() > 2 && bytes[2] == '[') return bytes.size() < 4 ? Sequence{} : Sequence{4, false};  // F1 on the Linux console
  std::size_t end = 2;
  while (end < bytes.size() && !IsFinal(bytes[end])) ++end;
  if (end >= bytes.size()) return {};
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

std::string AnswerFilter::Take(std::string_view chunk, std::string* answers) {
  std::string bytes = std::move(held_);
  held_.clear();
  bytes.append(chunk);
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
    if (!sequence.answer) {
      others.append(bytes, next, sequence.length);
    } else if (answers != nullptr) {
      answers->append(bytes, next, sequence.length);
    }
    at = next + sequence.length;
  }
  return others;
}

std::string AnswerFilter::ReleaseKey() {
  if (AnswerStart(held_)) return {};
  std::string held = std::move(held_);
  held_.clear();
  return held;
}

bool AnswerFilter::HoldingAnswer() const { return AnswerStart(held_); }

}  // namespace host::terminal
