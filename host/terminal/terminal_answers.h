// Telling the terminal's answers to the detection's queries from the keys typed around them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace host::terminal {

// How long the start of an answer is held for its next byte. A terminal sends an answer at once,
// though a slow link may cut it in pieces; a key that merely looks like one (Alt+Shift+P sends
// ESC P, Alt+_ ESC _) sends nothing more, and is given up this long after its last byte.
inline constexpr std::chrono::milliseconds answerPieceLimit{100};

// Splits what is read from a terminal into its answers and everything else, chunk by chunk: an
// answer may come in pieces over a slow link, and long after it was asked. Answers are the
// control sequences no key sends: a CSI sequence with a private marker (the device attributes,
// XTSMGRAPHICS) or ending in t (the sizes), and any APC or DCS string (kitty's answer). Other
// sequences, the keys' own, pass through whole. A sequence that a byte cannot belong to (a
// control character, ESC not starting the string terminator) is given up at that byte: its ESC
// and introducer are dropped, as an Alt and a key, and what follows them is read on.
class AnswerFilter {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // The bytes of `chunk`, read at `now` after the ones before, that are no answer, in order; each
  // whole answer is appended to `answers` when given. A sequence cut off at the end of the chunk
  // (even a lone ESC) is held and taken up with the next.
  std::string Take(std::string_view chunk, Time now, std::string* answers = nullptr);
  // When nothing more came after a held key's sequence: its bytes (ESC alone is the Esc key). The
  // start of an answer stays held for its rest, up to answerPieceLimit after its last byte.
  std::string ReleaseKey();
  // At `now`: the start of an answer whose last byte came answerPieceLimit ago or more is given up
  // (its ESC and introducer dropped); what followed them, read on, is returned as Take returns it.
  std::string GiveUpStale(Time now, std::string* answers = nullptr);
  // True while the start of an answer (not a key) is held.
  bool HoldingAnswer() const;
  // When a held answer's start goes stale, while one is held.
  Time StaleAt() const { return lastByte_ + answerPieceLimit; }
  // Drops whatever is held.
  void Forget() { held_.clear(); }
  // What is held, as read, for another filter to take up.
  std::string TakeHeld() { return std::exchange(held_, {}); }

 private:
  std::string Filter(std::string bytes, std::string* answers);

  std::string held_;
  Time lastByte_{};  // when the latest chunk came
};

}  // namespace host::terminal
