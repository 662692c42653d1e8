// A machine host that answers from fields and keeps what the machine hands it, so that a test can
// set the host's clock and typed keys and read back the console echo and standard output.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "machine/host.h"

namespace harness {

class RecordingHost final : public machine::Host {
 public:
  platform::TimeOfDay localTime{0, 0, 0, 0};
  std::deque<uint16_t> typedKeys;  // handed out one at a time, as a terminal's input queue is read
  std::string echoed;
  std::string standardOutput;
  int timeReads = 0;
  int keyQuestions = 0;

  platform::TimeOfDay LocalTime() override {
    ++timeReads;
    return localTime;
  }
  void EchoConsole(std::string_view text) override { echoed += text; }
  void WriteStandardOutput(std::string_view text) override { standardOutput += text; }
  std::optional<uint16_t> PendingKey() override {
    ++keyQuestions;
    if (typedKeys.empty()) return std::nullopt;
    const uint16_t key = typedKeys.front();
    typedKeys.pop_front();
    return key;
  }
};

}  // namespace harness
