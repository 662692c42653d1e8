// Bytes to player keys, and the terminal's input opened for reading beside its output.
#include "host/terminal/terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace host::terminal {

namespace {

constexpr char escape = '\x1b';

// After ESC [ or ESC O: the key the rest of the sequence names, and the sequence's length.
std::optional<PlayerKey> SequenceKey(std::string_view sequence) {
  if (sequence == "[D" || sequence == "OD") return PlayerKey::SeekBack;
  if (sequence == "[C" || sequence == "OC") return PlayerKey::SeekForward;
  if (sequence == "[H" || sequence == "OH" || sequence == "[1~" || sequence == "[7~") return PlayerKey::SeekStart;
  if (sequence == "[5~") return PlayerKey::PreviousChapter;  // PgUp
  if (sequence == "[6~") return PlayerKey::NextChapter;      // PgDn
  if (sequence == "OP" || sequence == "[11~" || sequence == "[[A") return PlayerKey::Help;
  return std::nullopt;
}

}  // namespace

std::vector<PlayerKey> ParsePlayerKeys(std::string_view bytes) {
  std::vector<PlayerKey> keys;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c != escape) {
      if (const auto key = PlayerKeyOf(static_cast<unsigned char>(c))) keys.push_back(*key);
      ++at;
      continue;
    }
    // A terminal sends a key's sequence in one piece: ESC with nothing after it, or with
    // another ESC after it, is the Esc key itself.
    if (at + 1 >= bytes.size() || bytes[at + 1] == escape) {
      keys.push_back(PlayerKey::Quit);
      ++at;
      continue;
    }
    const char introducer = bytes[at + 1];
    if (introducer != '[' && introducer != 'O') {  // Alt and a key
      at += 2;
      continue;
    }
    // The sequence runs to its final byte, @ to ~ (after ESC O, the one byte that follows; F1 on
    // the Linux console is ESC [ [ A).
    std::size_t end = at + 2;
    if (introducer == '[' && end < bytes.size() && bytes[end] == '[') ++end;
    if (introducer == '[') {
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    }
    end = std::min(end + 1, bytes.size());
    if (const auto key = SequenceKey(bytes.substr(at + 1, end - at - 1))) keys.push_back(*key);
    at = end;
  }
  return keys;
}

void SetPlayerInputModes(termios& modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  modes.c_lflag |= ISIG;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
}

TerminalKeys::TerminalKeys(int fd, host::WallClock& clock) : clock_(clock) {
  const char* name = ::ttyname(fd);
  if (name != nullptr) fd_ = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

TerminalKeys::~TerminalKeys() {
  if (fd_ >= 0) ::close(fd_);
}

bool TerminalKeys::InForeground() const { return fd_ >= 0 && ::tcgetpgrp(fd_) == ::getpgrp(); }

std::string TerminalKeys::ReadWaiting() {
  std::string bytes = std::exchange(unread_, {});
  std::array<char, 256> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
    if (got <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

// A sequence cut off at the end of one read is taken up with the next; a key's, when nothing more
// came, is given up (a lone ESC is then the Esc key, held by one read at most); an answer's, when
// its rest is late.
std::vector<PlayerKey> TerminalKeys::Take() {
  if (!InForeground()) return {};
  const std::string bytes = ReadWaiting();
  const WallClock::Time now = clock_.Now();
  std::string keys = bytes.empty() ? answers_.ReleaseKey() : answers_.Take(bytes, now);
  keys += answers_.GiveUpStale(now);
  return ParsePlayerKeys(keys);
}

void TerminalKeys::Wait(std::chrono::milliseconds longest) const {
  if (answers_.HoldingAnswer()) {
    const auto untilStale = std::chrono::ceil<std::chrono::milliseconds>(answers_.StaleAt() - clock_.Now());
    longest = std::clamp(untilStale, std::chrono::milliseconds(1), longest);
  }
  Poll(longest);
}

void TerminalKeys::Poll(std::chrono::milliseconds longest) const {
  if (!InForeground()) {
    ::usleep(static_cast<useconds_t>(longest.count()) * 1000);
    return;
  }
  pollfd input{fd_, POLLIN, 0};
  ::poll(&input, 1, static_cast<int>(longest.count()));
}

void TerminalKeys::Unread(std::string_view bytes) { unread_.append(bytes); }

void TerminalKeys::DropAnswers(bool answersOwed, std::chrono::milliseconds longest) {
  if (!InForeground() || (!answersOwed && !answers_.HoldingAnswer())) return;
  const auto until = std::chrono::steady_clock::now() + longest;
  while (true) {
    answers_.Take(ReadWaiting(), clock_.Now());
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (!answers_.HoldingAnswer() || left.count() <= 0) break;
    Poll(left);  // however late, the rest is the terminal's
  }
  answers_.Forget();
}

}  // namespace host::terminal
