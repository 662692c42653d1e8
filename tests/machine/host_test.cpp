// The machine's host: what the PC asks of the computer it runs on reaches the host, and the
// default host answers without the computer's terminal, signals or files.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/runtime.h"
#include "tests/support/machine_program.h"
#include "tests/support/recording_host.h"

namespace {

std::string Text(const platform::TimeOfDay& t) {
  return std::to_string(t.hours) + ':' + std::to_string(t.minutes) + ':' + std::to_string(t.seconds) + '.' +
         std::to_string(t.hundredths);
}

TEST(MachineHost, TheTimeOfDayIsTheHostsUnlessOneWasSet) {
  const platform::TimeOfDay hostTime{21, 9, 30, 5};
  const platform::TimeOfDay setTime{1, 2, 3, 4};
  const struct {
    std::optional<platform::TimeOfDay> fixedTime;
    platform::TimeOfDay expected;
    int hostReads;
  } cases[] = {{std::nullopt, hostTime, 1}, {setTime, setTime, 0}};
  for (const auto& c : cases) {
    harness::RecordingHost host;
    host.localTime = hostTime;
    machine::Settings settings;
    settings.fixedTime = c.fixedTime;
    machine::Machine pc(settings, {}, host);
    platform::TimeOfDay read{};
    harness::RunOn(pc, [&] { read = platform::GetTimeOfDay(); });
    EXPECT_EQ(Text(read), Text(c.expected));
    EXPECT_EQ(host.timeReads, c.hostReads);
  }
}

// The console goes to the text screen and the echo, never to standard output; standard output
// goes to the host alone.
TEST(MachineHost, ConsoleTextReachesTheEchoAndStandardOutputStaysApart) {
  harness::RecordingHost host;
  machine::Machine pc(machine::Settings{}, {}, host);
  harness::RunOn(pc, [] {
    platform::ConsoleWrite("credit\r\n");
    platform::WriteStandardOutput("error\r\n");
    platform::ConsoleWrite("^C");
  });
  EXPECT_EQ(host.echoed, "credit\r\n^C");
  EXPECT_EQ(host.standardOutput, "error\r\n");
  EXPECT_EQ(pc.Display().Text().RowText(0).substr(0, 6), "credit");
  EXPECT_EQ(pc.Display().Text().RowText(1).substr(0, 3), "^C ");
}

// Keys typed on the host wait behind those already in the BIOS buffer and come in one at a time.
TEST(MachineHost, KeysTypedOnTheHostReachTheProgramAfterTheBuffersOwn) {
  harness::RecordingHost host;
  host.typedKeys = {'q', 'r'};
  machine::Machine pc(machine::Settings{}, {}, host);
  pc.Keys().Type(0x1E61);
  std::vector<uint16_t> read;
  harness::RunOn(pc, [&] {
    while (platform::KeyAvailable()) read.push_back(platform::ReadKey());
  });
  EXPECT_EQ(read, (std::vector<uint16_t>{0x1E61, 'q', 'r'}));
  EXPECT_TRUE(host.typedKeys.empty());
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A machine given no host opens nothing and catches no signal: midnight, the console on the
// text screen only, standard output dropped, no typed keys.
TEST(MachineHost, TheDefaultHostNeedsNothingOfTheComputer) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  const std::size_t descriptorsBefore = OpenDescriptors();

  machine::Machine pc(machine::Settings{}, {});
  platform::TimeOfDay read{9, 9, 9, 9};
  bool keyWaiting = true;
  std::size_t descriptorsDuring = 0;
  struct sigaction during {};
  EXPECT_EQ(harness::RunOn(pc,
                           [&] {
                             read = platform::GetTimeOfDay();
                             platform::ConsoleWrite("text");
                             platform::WriteStandardOutput("dropped");
                             keyWaiting = platform::KeyAvailable();
                             descriptorsDuring = OpenDescriptors();
                             sigaction(SIGINT, nullptr, &during);
                           }),
            0);
  EXPECT_EQ(Text(read), "0:0:0.0");
  EXPECT_EQ(pc.Display().Text().RowText(0).substr(0, 5), "text ");
  EXPECT_FALSE(keyWaiting);
  EXPECT_EQ(descriptorsDuring, descriptorsBefore);
  EXPECT_EQ(during.sa_handler, before.sa_handler);
}

}  // namespace
