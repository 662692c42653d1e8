// The mode-switch hand-over to front ends: when it comes, and what the VGA holds then.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "show/show.h"

namespace {

struct ModeSwitch {
  uint8_t mode;
  bool textScreenBlank;
};

class ModeRecorder final : public machine::FrontEnd {
 public:
  void ModeSet(const machine::Vga& vga, machine::Tick) override {
    switches.push_back({vga.Mode(), vga.Text().RowText(0).find_first_not_of(' ') == std::string_view::npos});
  }
  std::vector<ModeSwitch> switches;
};

// A front end that shares the user's terminal must hear of the return to text mode before the
// credit line is written, or the line would land on the screen it is about to leave.
TEST(ModeSet, ComesAtEachSwitchAndBeforeTheCreditLine) {
  ModeRecorder recorder;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  settings.frameTicks = 0;
  machine::Machine pc(settings, {&recorder});
  ASSERT_EQ(pc.Run(ProgramEntry), 0);
  ASSERT_EQ(recorder.switches.size(), 2u);
  EXPECT_EQ(recorder.switches[0].mode, platform::graphicsMode);
  EXPECT_EQ(recorder.switches[1].mode, platform::textMode);
  EXPECT_TRUE(recorder.switches[1].textScreenBlank);
}

TEST(ModeSet, ComesWhenTheConsoleLeavesAGraphicsStartMode) {
  ModeRecorder recorder;
  machine::Settings settings;
  settings.startMode = platform::graphicsMode;
  settings.freeMemory = 0;  // stops at once with run-time error 203
  machine::Machine pc(settings, {&recorder});
  ASSERT_EQ(pc.Run(ProgramEntry), 203);
  ASSERT_EQ(recorder.switches.size(), 1u);
  EXPECT_EQ(recorder.switches[0].mode, platform::textMode);
}

}  // namespace
