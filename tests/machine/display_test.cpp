// The display's operations on the machine: the Frame, present and copy, the palette effects, the
// retrace wait and the DAC's port state machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "display/palette.h"
#include "platform/display.h"
#include "display/screen_effects.h"
#include "display/video_mode.h"
#include "machine/machine.h"
#include "show/show_facts.h"
#include "tests/support/machine_program.h"

namespace {

using machine::Tick;
using machine::ticksPerRefresh;

// Runs the display operations on an emulated PC and checks what they leave in the Frame, in video
// memory and in the DAC. Most fixture tests hand a program body to Run, which builds a machine
// around it; inside the body, Pc, Screen and Entry read the current machine's state. What a front
// end sees during the run is collected through callbacks and checked after Run returns, when that
// machine is gone. The DAC and video mode tests drive a bare Vga, and the retrace tests work
// purely in ticks.
struct Colour {
  uint8_t red, green, blue;
  bool operator==(const Colour&) const = default;
};

// The DAC is one flat array of three bytes an entry, red first, so entry 10 is bytes 30 to 32.
Colour Entry(const machine::Vga& vga, int index) {
  const auto& dac = vga.Dac();
  const auto first = static_cast<std::size_t>(index) * 3;
  return Colour{dac[first], dac[first + 1], dac[first + 2]};
}

// Since 7 is odd, 256 neighbouring offsets give 256 different bytes, so a copy shifted by a few
// bytes shows up. The values wrap at 256: offset 63999 gives 447,996, which is stored as 252.
uint8_t Pattern(std::size_t offset) { return static_cast<uint8_t>(offset * 7 + 3); }

class DisplayOnMachine : public ::testing::Test {
 protected:
  machine::Settings settings;
  harness::CallbackFrontEnd frontEnd;
  int screenWrites = 0;

  DisplayOnMachine() {
    // A test that installs its own onScreenWritten replaces this one and has to count for itself
    // if it checks screenWrites.
    frontEnd.onScreenWritten = [this](const machine::Vga&, Tick) { ++screenWrites; };
  }

  // The machine lives only for this call, so callbacks must be set beforehand, and video memory
  // has to be checked inside the body or copied out by a callback.
  int Run(std::function<void()> body) {
    machine::Machine pc(settings, {&frontEnd});
    return harness::RunOn(pc, std::move(body));
  }
};

machine::Machine& Pc() { return machine::Machine::Current(); }

// Going through as_const gives a read-only view, so a check cannot alter the picture by accident.
std::span<const uint8_t, machine::pixelCount> Screen() { return std::as_const(Pc().Display()).Pixels(); }

TEST_F(DisplayOnMachine, AcquireFrameZeroesTheWholeBlockOfFreshHeapMemory) {
  Run([] {
    const std::size_t freeBefore = Pc().FreeMemory();
    AcquireFrame();
    // The heap shrinks by exactly the block, image and tail together, with no overhead for
    // bookkeeping.
    EXPECT_EQ(Pc().FreeMemory(), freeBefore - frameBlockSize);
    EXPECT_TRUE(std::all_of(frame, frame + frameBlockSize, [](uint8_t b) { return b == 0; }));
    ReleaseFrame();
    EXPECT_EQ(Pc().FreeMemory(), freeBefore);
  });
}

TEST_F(DisplayOnMachine, PresentCopiesTheImageClearsItAndLeavesTheTail) {
  std::vector<uint8_t> seenAtScreenWrite;
  frontEnd.onScreenWritten = [&](const machine::Vga& vga, Tick) {
    ++screenWrites;
    // The pixels are copied at the moment of the call, because the machine they belong to no
    // longer exists when the test compares them.
    seenAtScreenWrite.assign(vga.Pixels().begin(), vga.Pixels().end());
  };
  Run([] {
    AcquireFrame();
    SetVideoMode(platform::graphicsMode);
    for (std::size_t i = 0; i < frameImageSize; ++i) frame[i] = Pattern(i);
    // The tail gets a value other than 0, so clearing too far would be noticed.
    std::fill(frame + frameImageSize, frame + frameBlockSize, uint8_t{0x5A});
    PresentFrame();
    const auto pixels = Screen();
    for (std::size_t i = 0; i < frameImageSize; ++i) {
      // A failed ASSERT leaves only the lambda, so the checks after Run still execute.
      ASSERT_EQ(pixels[i], Pattern(i)) << "video memory at " << i;
      ASSERT_EQ(frame[i], 0) << "image at " << i;
    }
    EXPECT_TRUE(std::all_of(frame + frameImageSize, frame + frameBlockSize, [](uint8_t b) { return b == 0x5A; }));
    // Pixel (319, 199) is the last byte of the image.
    EXPECT_EQ(pixels[199 * 320 + 319], Pattern(63999));
    ReleaseFrame();
  });
  // The one write is the present; setting the video mode is not counted as a screen write.
  EXPECT_EQ(screenWrites, 1);
  ASSERT_EQ(seenAtScreenWrite.size(), machine::pixelCount);
  EXPECT_EQ(seenAtScreenWrite[12345], Pattern(12345));  // the front end sees the new picture
}

TEST_F(DisplayOnMachine, TwoPresentsWithNothingPlottedBetweenShowBlack) {
  Run([] {
    AcquireFrame();
    SetVideoMode(platform::graphicsMode);
    // Pattern gives 0 at some offsets, such as 219 (219 * 7 + 3 = 1536 = 6 * 256). Setting bit 0
    // makes every pixel non-black, so the black screen at the end can only come from the second
    // present copying the image that the first one cleared.
    for (std::size_t i = 0; i < frameImageSize; ++i) frame[i] = Pattern(i) | 1;
    PresentFrame();
    PresentFrame();
    const auto pixels = Screen();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));
    ReleaseFrame();
  });
  EXPECT_EQ(screenWrites, 2);
}

TEST(CopyFrame, WritesTheDestinationsImageAndLeavesTheSource) {
  // The destination starts as 0xEE throughout, so the bytes after the image reveal a copy that
  // runs past frameImageSize.
  std::vector<uint8_t> source(frameBlockSize), destination(frameBlockSize, 0xEE);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = Pattern(i);
  const std::vector<uint8_t> original = source;
  CopyFrame(source.data(), destination.data());
  EXPECT_EQ(source, original);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + frameImageSize, destination.begin()));
  EXPECT_TRUE(std::all_of(destination.begin() + frameImageSize, destination.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST_F(DisplayOnMachine, FlashWhiteFillsTheBlockAndShowsTheImageOnly) {
  Run([] {
    AcquireFrame();
    SetVideoMode(platform::graphicsMode);
    FlashWhite();
    // The Frame is still white after its image was shown, so the flash copies without the clearing
    // that PresentFrame does.
    EXPECT_EQ(static_cast<std::size_t>(std::count(frame, frame + frameBlockSize, uint8_t{255})), show::frameBlockBytes);
    const auto pixels = Screen();
    EXPECT_EQ(pixels.size(), 64000u);  // the tail has nowhere to go
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), uint8_t{255}), 64000);
    ReleaseFrame();
  });
  EXPECT_EQ(screenWrites, 1);  // the flash's copy is a whole-screen write too
}

TEST_F(DisplayOnMachine, GreyRampPutsFourIndicesOnEachOfSixtyFourLevels) {
  Run([] {
    LoadGreyPalette();
    const machine::Vga& vga = Pc().Display();
    // These levels are written out by hand, so they check the ramp independently of the division
    // in the loop below: 128 / 4 = 32 and 255 / 4 = 63, the highest level six bits can hold.
    const std::array<std::pair<int, uint8_t>, 5> cases = {{{0, 0}, {3, 0}, {4, 1}, {128, 32}, {255, 63}}};
    for (const auto& [index, level] : cases) EXPECT_EQ(Entry(vga, index), (Colour{level, level, level})) << index;
    for (int i = 0; i < 256; ++i) {
      const auto q = static_cast<uint8_t>(i / 4);
      ASSERT_EQ(Entry(vga, i), (Colour{q, q, q})) << i;
    }
  });
}

TEST_F(DisplayOnMachine, PaletteStripGoesStraightToVideoMemory) {
  Run([] {
    AcquireFrame();
    // The Frame is filled with a pattern first: had the strip gone through it, the pattern would
    // be changed here or would appear on the screen.
    for (std::size_t i = 0; i < frameBlockSize; ++i) frame[i] = Pattern(i);
    SetVideoMode(platform::graphicsMode);
    DrawPaletteStrip();
    const auto pixels = Screen();
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // The strip is 256 pixels wide and 11 rows high, rows 0 to 10, and each column shows its
        // own index: (255, 10) holds 255, while (256, 10) and (255, 11) stay 0.
        const uint8_t expected = (x < 256 && y <= 10) ? static_cast<uint8_t>(x) : 0;
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * 320 + x)], expected) << "(" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(pixels[256], 0);       // (256, 0)
    EXPECT_EQ(pixels[11 * 320], 0);  // (0, 11)
    for (std::size_t i = 0; i < frameBlockSize; ++i) ASSERT_EQ(frame[i], Pattern(i)) << "Frame at " << i;
    ReleaseFrame();
  });
  // Drawing directly into video memory does not raise the front end's screen-written call.
  EXPECT_EQ(screenWrites, 0);
}

// The DAC as each refresh shows it, from the fade's start on.
TEST_F(DisplayOnMachine, FadeDimsEntry255OneLevelEachRefreshAndLeavesTheRest) {
  std::vector<uint8_t> entry255AtRefresh;
  bool restIntact = true;
  bool fading = false;
  frontEnd.onRefresh = [&](const machine::Vga& vga, uint64_t, Tick) {
    // Refreshes during the mode switch and the palette load are skipped, since the grey ramp is
    // complete only when the fade starts.
    if (!fading) return;
    const Colour c = Entry(vga, 255);
    EXPECT_TRUE(c.red == c.green && c.green == c.blue);
    entry255AtRefresh.push_back(c.red);
    // Entries 252 to 254 share level 63 with entry 255 but must keep it, so this also shows that
    // the fade goes by index and not by colour. One flag gathers the result, so a wrong palette is
    // reported once and not on every refresh.
    for (int i = 0; i < 255; ++i) {
      const auto q = static_cast<uint8_t>(i / 4);
      if (Entry(vga, i) != Colour{q, q, q}) restIntact = false;
    }
  };
  Run([&] {
    SetVideoMode(platform::graphicsMode);
    LoadGreyPalette();
    fading = true;
    FadeOutWhite();
    fading = false;
    EXPECT_EQ(Entry(Pc().Display(), 255), (Colour{0, 0, 0}));
  });
  // Each step writes just after a retrace ends and pauses 10 ms, well inside one refresh, so the
  // refresh after each step shows its value: 63 (unchanged), 62, ..., 0, one refresh each.
  std::vector<uint8_t> expected;
  for (int level = 63; level >= 0; --level) expected.push_back(static_cast<uint8_t>(level));
  // This has to be an ASSERT, because end() - 64 below is valid only with at least 64 samples.
  ASSERT_GE(entry255AtRefresh.size(), 64u);
  const std::vector<uint8_t> lastSixtyFour(entry255AtRefresh.end() - 64, entry255AtRefresh.end());
  EXPECT_EQ(lastSixtyFour, expected);
  // Samples before the last 64 are refreshes that passed before the first step took effect, so
  // they must still show 63.
  EXPECT_TRUE(std::all_of(entry255AtRefresh.begin(), entry255AtRefresh.end() - 64, [](uint8_t v) { return v == 63; }));
  EXPECT_TRUE(restIntact);
}

// WaitRetrace entered at a given point of a refresh. The sync is lines 412 and 413: ticks
// 329,600 to 331,199 of each refresh. Every read samples bit 3 as its cycle starts and takes 25
// ticks, so the call returns one read cycle after the first poll that finds the sync over.
struct RetraceCase {
  // Also used as the suffix of the test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
  Tick enteredAt;     // ticks into refresh 1
  Tick returnsAt;     // ticks after the start of refresh 1
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of its
// raw bytes.
void PrintTo(const RetraceCase& c, std::ostream* out) { *out << c.name; }

class WaitRetraceOnMachine : public ::testing::TestWithParam<RetraceCase> {};

constexpr Tick syncStart = machine::retraceStartLine * machine::ticksPerLine;                           // 329,600
// The first tick after the sync: 414 lines of 800 ticks each.
constexpr Tick syncEnd = (machine::retraceStartLine + machine::retraceLines) * machine::ticksPerLine;  // 331,200

TEST_P(WaitRetraceOnMachine, ReturnsJustAfterTheSyncEnds) {
  const RetraceCase& c = GetParam();
  Tick returned = 0;
  machine::Machine pc(machine::Settings{}, {});
  harness::RunOn(pc, [&] {
    // The clock starts at 0, so this enters refresh 1 at the chosen tick. The result is measured
    // from the same refresh start and may exceed ticksPerRefresh when the wait runs into refresh
    // 2.
    Pc().Advance(ticksPerRefresh + c.enteredAt);
    WaitRetrace();
    returned = Pc().Now() - ticksPerRefresh;
  });
  EXPECT_EQ(returned, c.returnsAt);
}

// BetweenReadsBeforeTheSync enters at 329,590 and polls every 25 ticks. The 65th step lands on
// 331,215, the first poll past 331,200, and that read ends at 331,240, which is syncEnd + 15 + 25.
// The offset of the entry within the 25-tick cycle thus decides how late the call returns.
INSTANTIATE_TEST_SUITE_P(
    EnteredInsideAndOutside, WaitRetraceOnMachine,
    ::testing::Values(
        RetraceCase{"AtTheRefreshStart", 0, syncEnd + 25},
        RetraceCase{"OneReadBeforeTheSync", syncStart - 25, syncEnd + 25},
        RetraceCase{"BetweenReadsBeforeTheSync", syncStart - 10, syncEnd + 15 + 25},
        RetraceCase{"AtTheSyncsFirstTick", syncStart, syncEnd + 25},
        // Inside: no further retrace is awaited, the first read of 0 ends the call.
        RetraceCase{"InsideTheSync", syncStart + 800, syncEnd + 25},
        RetraceCase{"AtTheSyncsLastTick", syncEnd - 1, syncEnd - 1 + 25 + 25},
        // Just after a sync: the whole next refresh's sync is awaited.
        RetraceCase{"AtTheSyncsEnd", syncEnd, ticksPerRefresh + syncEnd + 25},
        RetraceCase{"AtTheRefreshsLastTick", ticksPerRefresh - 1, ticksPerRefresh + syncEnd + 24 + 25}),
    [](const ::testing::TestParamInfo<RetraceCase>& instance) { return std::string(instance.param.name); });

TEST(InputStatus1, RetraceBitIsSetForExactlyTheTwoSyncLines) {
  Tick setTicks = 0;
  for (Tick t = 0; t < ticksPerRefresh; ++t) {
    // The status depends on the tick alone, so no machine is needed. Sampling refresh 5 rather
    // than 0 shows that the pattern repeats.
    const bool set = (machine::Vga::InputStatus1(5 * ticksPerRefresh + t) & platform::verticalRetraceBit) != 0;
    EXPECT_EQ(set, t >= syncStart && t < syncEnd) << t;
    if (set) ++setTicks;
  }
  EXPECT_EQ(setTicks, 1600u);
}

TEST_F(DisplayOnMachine, SetPaletteEntryWritesItsIndexAndExactlyThreeComponents) {
  Run([] {
    SetPaletteEntry(10, 1, 2, 3);
    // Had it written more or fewer components, these would not fill entry 11 from its red.
    platform::PortWrite(platform::dacDataPort, 4);
    platform::PortWrite(platform::dacDataPort, 5);
    platform::PortWrite(platform::dacDataPort, 6);
    const machine::Vga& vga = Pc().Display();
    EXPECT_EQ(Entry(vga, 10), (Colour{1, 2, 3}));
    EXPECT_EQ(Entry(vga, 11), (Colour{4, 5, 6}));

    // A data write left half-way through an entry does not move the next call's target.
    platform::PortWrite(platform::dacWriteIndexPort, 200);
    platform::PortWrite(platform::dacDataPort, 9);
    // The call writes the index port first, which drops the half-finished entry 200 and makes 7
    // the red of entry 20.
    SetPaletteEntry(20, 7, 8, 9);
    EXPECT_EQ(Entry(vga, 20), (Colour{7, 8, 9}));
    // The stray 9 went into red at once; green and blue keep the 0 they started with.
    EXPECT_EQ(Entry(vga, 200), (Colour{9, 0, 0}));
  });
}

TEST(Dac, DataWritesFillRedGreenBlueAndMoveOnToTheNextEntry) {
  machine::Vga vga;
  vga.WriteDacIndex(254);
  for (const uint8_t v : std::initializer_list<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}) vga.WriteDacData(v);
  EXPECT_EQ(Entry(vga, 254), (Colour{1, 2, 3}));
  EXPECT_EQ(Entry(vga, 255), (Colour{4, 5, 6}));
  EXPECT_EQ(Entry(vga, 0), (Colour{7, 8, 9}));  // the index wraps after 255
}

TEST(Dac, AnIndexWriteRestartsTheComponentCount) {
  machine::Vga vga;
  vga.WriteDacIndex(5);
  vga.WriteDacData(11);
  vga.WriteDacData(12);
  vga.WriteDacIndex(6);
  for (const uint8_t v : std::initializer_list<uint8_t>{21, 22, 23}) vga.WriteDacData(v);
  // Each component is stored as it arrives, without waiting for a full triple, so entry 5 keeps 11
  // and 12 while its blue stays 0.
  EXPECT_EQ(Entry(vga, 5), (Colour{11, 12, 0}));
  EXPECT_EQ(Entry(vga, 6), (Colour{21, 22, 23}));
}

TEST(Dac, KeepsSixSignificantBits) {
  machine::Vga vga;
  vga.WriteDacIndex(1);
  // The upper two bits are masked off, not clamped: 0x40 becomes 0, where clamping would give 63,
  // and 0xFF becomes 0x3F.
  for (const uint8_t v : std::initializer_list<uint8_t>{0x3F, 0x40, 0xFF}) vga.WriteDacData(v);
  EXPECT_EQ(Entry(vga, 1), (Colour{63, 0, 63}));
}

TEST(VideoModes, ModeSwitchesClearTheirOwnMemoryAndKeepTheDac) {
  machine::Vga vga;
  vga.WriteDacIndex(7);
  for (const uint8_t v : std::initializer_list<uint8_t>{1, 2, 3}) vga.WriteDacData(v);
  vga.Text().Write("left over");
  vga.SetMode(0x13);
  EXPECT_EQ(vga.Mode(), 0x13);
  EXPECT_FALSE(vga.InTextMode());
  // Puts something in graphics memory for the return to mode 0x13 to find cleared. DAC entry 7,
  // written before the first switch, has to survive all three.
  vga.Pixels()[100] = 9;
  vga.SetMode(0x03);
  EXPECT_EQ(vga.Text().RowText(0), std::string(80, ' '));
  EXPECT_EQ(vga.Text().CursorColumn(), 0);
  vga.SetMode(0x13);
  EXPECT_EQ(vga.Pixels()[100], 0);
  EXPECT_EQ(Entry(vga, 7), (Colour{1, 2, 3}));
}

TEST(VideoModes, Bit7OfTheModeByteKeepsTheDisplayMemory) {
  machine::Vga vga;
  vga.SetMode(0x13);
  vga.Pixels()[100] = 9;
  // 0x93 is 0x13 with bit 7 set. The bit is an instruction to the switch and not part of the mode,
  // so Mode() still reports 0x13.
  vga.SetMode(0x93);
  EXPECT_EQ(vga.Mode(), 0x13);
  EXPECT_EQ(vga.Pixels()[100], 9);
}

}  // namespace
