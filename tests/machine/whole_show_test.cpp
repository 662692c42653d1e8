// The whole show on the headless machine: what a run leaves on the screen and in the clock.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "show/show.h"

namespace {

class CountingFrontEnd final : public machine::FrontEnd {
 public:
  void ScreenWritten(const machine::Vga&, machine::Tick) override { ++screenWrites; }
  int screenWrites = 0;
};

TEST(WholeShow, EndsWithTheCreditLineAndExitCodeZero) {
  CountingFrontEnd counter;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {&counter});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  EXPECT_EQ(counter.screenWrites, 4210 + 1);  // every present and the flash's copy
  const machine::TextScreen& text = pc.Display().Text();
  EXPECT_EQ(text.RowText(0).substr(0, creditLine.size()), creditLine);
  EXPECT_EQ(text.CursorRow(), 1);
  EXPECT_EQ(text.CursorColumn(), 0);
}

}  // namespace
