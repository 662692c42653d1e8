// Telling the terminal's answers to the detection's queries from the keys typed around them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace host::terminal {

// Splits what is read from a terminal into its answers and everything else, chunk by chunk: an
// answer may come in pieces over a slow link, and long after it was asked. Answers are the
// control sequences no key sends: a CSI sequence with a private marker (the device attributes,
// XTSMGRAPHICS) or ending in t (the sizes), and any APC or DCS string (kitty's answer). Other
// sequences, the keys' own, pass through whole.
class AnswerFilter {
 public:
  // The bytes of `chunk`, read after the ones before, that are no answer, in order; each whole
  // answer is appended to `answers` when given. A sequence cut off at the end of the chunk (even a
  // lone ESC) is held and taken up with the next.
  std::string Take(std::string_view chunk, std::string* answers = nullptr);
  // When nothing more came after a held key's sequence: its bytes (ESC alone is the Esc key). The
  // start of an answer stays held for its rest, however late.
  std::string ReleaseKey();
  // True while the start of an answer (not a key) is held.
  bool HoldingAnswer() const;
  // Drops whatever is held.
  void Forget() { held_.clear(); }
  // What is held, as read, for another filter to take up.
  std::string TakeHeld() { return std::exchange(held_, {}); }

 private:
  std::string held_;
};

}  // namespace host::terminal
