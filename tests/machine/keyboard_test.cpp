// The keyboard: the BIOS type-ahead buffer, the host's waiting keys and the Ctrl-Break line.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "machine/keyboard.h"

namespace {

// Exercises the keyboard without a machine: keys go in through Type or the host's input function
// and come out through ReadKey in the order typed. The break tests use static calls, since that
// state is shared by the whole process and not held by a keyboard.
TEST(Keyboard, HoldsFifteenKeysInTheOrderTypedAndDropsTheRest) {
  machine::Keyboard keyboard;
  for (uint16_t key = 1; key <= 17; ++key) keyboard.Type(key);
  EXPECT_EQ(keyboard.Count(), 15);
  for (uint16_t key = 1; key <= 15; ++key) {
    ASSERT_TRUE(keyboard.KeyAvailable());
    EXPECT_EQ(keyboard.ReadKey(), key);
  }
  EXPECT_FALSE(keyboard.KeyAvailable());
  EXPECT_EQ(keyboard.ReadKey(), 0);  // an empty buffer gives nothing rather than waiting
}

TEST(Keyboard, TheBufferWrapsAroundAsKeysAreTakenAndTyped) {
  machine::Keyboard keyboard;
  // Eighty keys pass through a buffer that holds fifteen, so its positions are reused several
  // times over.
  for (uint16_t round = 0; round < 40; ++round) {
    keyboard.Type(round);
    keyboard.Type(static_cast<uint16_t>(round + 1000));
    EXPECT_EQ(keyboard.ReadKey(), round);
    EXPECT_EQ(keyboard.ReadKey(), round + 1000);
  }
  EXPECT_EQ(keyboard.Count(), 0);
}

TEST(Keyboard, HostKeysComeInOneAtATimeWhenTheBufferIsEmpty) {
  machine::Keyboard keyboard;
  std::deque<uint16_t> host = {'a', 'b'};
  int asked = 0;
  // The function hands over one key per call and nullopt when none waits, which is how the
  // keyboard learns that the host has nothing.
  keyboard.SetHostInput([&]() -> std::optional<uint16_t> {
    ++asked;
    if (host.empty()) return std::nullopt;
    const uint16_t key = host.front();
    host.pop_front();
    return key;
  });
  keyboard.Type('z');
  EXPECT_TRUE(keyboard.KeyAvailable());
  EXPECT_EQ(asked, 0);  // a full enough buffer does not touch the host
  EXPECT_EQ(keyboard.ReadKey(), 'z');
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  EXPECT_FALSE(keyboard.KeyAvailable());
  EXPECT_TRUE(host.empty());
}

TEST(Keyboard, SeveralBreakPressesAreTakenAsOne) {
  // Clears a press that an earlier test in the same process may have left.
  machine::Keyboard::TakeBreak();
  machine::Keyboard::PressBreak();
  machine::Keyboard::PressBreak();
  EXPECT_TRUE(machine::Keyboard::TakeBreak());
  EXPECT_FALSE(machine::Keyboard::TakeBreak());
}

}  // namespace
