// The runtime's console on the machine: its start-up, the break hook, the keyboard buffer at
// exit, and the vectors given back on the way out.
#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/machine.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tests/support/machine_program.h"

namespace {

void SentinelBreakVector() {}

std::string Row(const machine::TextScreen& screen, int row) {
  std::string text(screen.RowText(row));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The console switches away from a graphics mode before the show's first stage; a heap too small
// for the Frame stops the program in that stage, so the mode it ends in is the console's doing.
struct StartModeCase {
  uint8_t startMode;
  uint8_t modeAtFirstStage;
};

void PrintTo(const StartModeCase& c, std::ostream* out) {
  *out << "mode " << std::hex << int{c.startMode} << "h";
}

class ConsoleStartUp : public ::testing::TestWithParam<StartModeCase> {};

TEST_P(ConsoleStartUp, LeavesTextModesAloneAndSwitchesGraphicsModesTo03h) {
  machine::Settings settings;
  settings.startMode = GetParam().startMode;
  settings.freeMemory = 0;
  machine::Machine pc(settings, {});
  EXPECT_EQ(pc.Run(ProgramEntry), 203);
  EXPECT_EQ(pc.Display().Mode(), GetParam().modeAtFirstStage);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConsoleStartUp,
                         ::testing::Values(StartModeCase{0x13, 0x03}, StartModeCase{0x12, 0x03},
                                           StartModeCase{0x0D, 0x03}, StartModeCase{0x03, 0x03},
                                           StartModeCase{0x07, 0x07}, StartModeCase{0x00, 0x00},
                                           StartModeCase{0x01, 0x01}, StartModeCase{0x02, 0x02}));

TEST(ConsoleStartUp, AShowStartedInGraphicsModeEndsOnTheTextScreenWithTheCredit) {
  machine::Settings settings;
  settings.startMode = 0x13;
  settings.fixedTime = platform::TimeOfDay{1, 2, 3, 4};
  machine::Machine pc(settings, {});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  EXPECT_EQ(pc.Display().Mode(), 0x03);
  EXPECT_EQ(Row(pc.Display().Text(), 0), creditLine);
}

// A test front end presses Ctrl-Break at chosen refreshes, as SIGINT does on a terminal.
class BreakPresser final : public machine::FrontEnd {
 public:
  explicit BreakPresser(std::set<uint64_t> at) : at_(std::move(at)) {}
  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override {
    if (at_.count(refresh) != 0) machine::Keyboard::PressBreak();
  }
  void ScreenWritten(const machine::Vga&, machine::Tick) override { ++screenWrites; }
  int screenWrites = 0;

 private:
  std::set<uint64_t> at_;
};

struct BreakCase {
  const char* name;
  std::set<uint64_t> refreshes;  // at the default speed: emitter frames until 4,009, the fade from 4,284
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class BreakDuringTheShow : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakDuringTheShow, TakesEffectAfterTheCreditLineAndEmptiesTheKeyboardBuffer) {
  BreakPresser presser(GetParam().refreshes);
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {&presser});
  for (const uint16_t key : std::initializer_list<uint16_t>{0x1E61, 0x3062, 0x1C0D}) pc.Keys().Type(key);
  pc.SetBreakVector(SentinelBreakVector);

  EXPECT_EQ(pc.Run(ProgramEntry), 255);
  EXPECT_EQ(presser.screenWrites, show::screenWrites);  // the show ran to its end all the same
  const machine::TextScreen& text = pc.Display().Text();
  EXPECT_EQ(Row(text, 0), creditLine);
  EXPECT_EQ(Row(text, 1), "^C");
  EXPECT_EQ(Row(text, 2), "");
  EXPECT_EQ(text.CursorRow(), 2);
  EXPECT_EQ(text.CursorColumn(), 0);
  EXPECT_EQ(pc.Keys().Count(), 0);
  EXPECT_EQ(pc.BreakVector(), &SentinelBreakVector);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, BreakDuringTheShow,
    ::testing::Values(BreakCase{"InTheFirstFrames", {1}}, BreakCase{"InTheCollapse", {4050}},
                      BreakCase{"InTheFadesLastPause", {4347}},
                      BreakCase{"SeveralTimes", {2, 3, 1000, 4100, 4300}}),
    [](const ::testing::TestParamInfo<BreakCase>& instance) { return std::string(instance.param.name); });

TEST(NormalExit, LeavesTypedKeysWaitingAndGivesTheBreakVectorBack) {
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {});
  const std::vector<uint16_t> typed = {0x1E61, 0x3062, 0x1C0D};
  for (const uint16_t key : typed) pc.Keys().Type(key);
  pc.SetBreakVector(SentinelBreakVector);

  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  EXPECT_EQ(pc.BreakVector(), &SentinelBreakVector);
  std::vector<uint16_t> waiting;
  while (pc.Keys().KeyAvailable()) waiting.push_back(pc.Keys().ReadKey());
  EXPECT_EQ(waiting, typed);
}

TEST(NormalExit, APressBeforeTheMachineStartsIsNotCarriedIntoTheRun) {
  machine::Keyboard::PressBreak();
  machine::Machine pc(machine::Settings{}, {});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
}

}  // namespace
