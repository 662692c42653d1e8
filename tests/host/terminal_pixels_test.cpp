// The terminal front end drawing pixels: a whole show on a pseudo-terminal with a set pixel size,
// whose stream, read back image by image, gives exactly the frames the machine presented.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "host/pacing/pacer.h"
#include "host/picture/indexed_picture.h"
#include "host/player/player.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/machine_program.h"
#include "tests/support/show_player.h"
#include "tests/support/terminal_images.h"

namespace {

using host::terminal::TerminalGraphics;
using host::terminal::TerminalSettings;

// A wall clock the run moves, whose sleeps give the terminal the time to take what was written:
// a terminal that keeps up, so the drop rule leaves every refresh drawn.
class KeepingUpClock final : public host::WallClock {
 public:
  explicit KeepingUpClock(const terminal_images::ScriptedTerminal& terminal) : terminal_(terminal) {}
  Time Now() override { return now_; }
  void SleepUntil(Time moment) override {
    terminal_.Drain();
    now_ = std::max(now_, moment);
  }

 private:
  const terminal_images::ScriptedTerminal& terminal_;
  Time now_{};
};

// The pictures of the refreshes in graphics mode, each once, in order.
struct PresentedPictures {
  std::vector<host::IndexedPicture> pictures;
  harness::CallbackFrontEnd witness;
  PresentedPictures() {
    witness.onRefresh = [this](const machine::Vga& vga, uint64_t, machine::Tick) {
      if (vga.InTextMode()) return;
      host::IndexedPicture picture = host::TakePicture(vga, false);
      if (pictures.empty() || !(pictures.back() == picture)) pictures.push_back(std::move(picture));
    };
  }
};

// The show at 1,000 frames a second (4 s of stream instead of 57), and what the terminal was sent.
struct ShowOnTerminal {
  std::string stream;
  std::vector<host::IndexedPicture> presented;
  TerminalGraphics graphics{};
  host::terminal::TerminalFrontEnd::Counts counts;
};

ShowOnTerminal RunShow(terminal_images::ScriptedTerminal& terminal) {
  KeepingUpClock clock(terminal);
  PresentedPictures presented;
  host::terminal::TerminalFrontEnd frontEnd(terminal.Slave(), clock, TerminalSettings{{}, TerminalGraphics::automatic, {}});
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  settings.frameTicks = machine::ticksPerSecond / 1000;
  machine::Machine pc(settings, {&presented.witness, &frontEnd});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  return ShowOnTerminal{terminal.Output(), std::move(presented.pictures), frontEnd.Graphics(), frontEnd.Statistics()};
}

// The index the shown pixel (x, y) of a width × height picture samples: the centre of its area.
uint8_t SampledIndex(const host::IndexedPicture& picture, int x, int y, int width, int height) {
  const int sx = (2 * x + 1) * picture.width / (2 * width), sy = (2 * y + 1) * picture.height / (2 * height);
  return picture.indices[static_cast<std::size_t>(sy * picture.width + sx)];
}

int Level(int percent) { return static_cast<int>(std::lround(percent * 63.0 / 100.0)); }

bool SixelShows(const terminal_images::SixelImage& image, const host::IndexedPicture& picture, const machine::DacPalette& dac) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != SampledIndex(picture, x, y, image.width, image.height)) return false;
    }
  }
  for (const auto& [reg, percent] : image.percent) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (Level(percent[c]) != dac[static_cast<std::size_t>(reg) * 3 + c]) return false;
    }
  }
  return true;
}

// The DAC behind a picture's 8-bit palette.
machine::DacPalette DacOf(const host::IndexedPicture& picture) {
  machine::DacPalette dac{};
  for (std::size_t i = 0; i < 256; ++i) {
    const host::Rgb colour = picture.palette[i];
    dac[i * 3] = static_cast<uint8_t>((colour.red * 63 + 127) / 255);
    dac[i * 3 + 1] = static_cast<uint8_t>((colour.green * 63 + 127) / 255);
    dac[i * 3 + 2] = static_cast<uint8_t>((colour.blue * 63 + 127) / 255);
  }
  return dac;
}

// Each image is one of the presented pictures, in the order they were presented.
template <typename Image, typename Shows>
void ExpectPresentedInOrder(const std::vector<Image>& images, const std::vector<host::IndexedPicture>& presented, Shows shows) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    std::size_t found = next;
    while (found < presented.size() && !shows(images[i], presented[found])) ++found;
    ASSERT_LT(found, presented.size()) << "image " << i << " of " << images.size() << " is no presented frame from " << next << " on";
    next = found + 1;
  }
}

TEST(TerminalPixels, TheSixelStreamGivesTheIndicesAndDacColoursOfPresentedFrames) {
  // 80 × 25 cells of 8 × 16: the picture is 512 × 384, over the 24 rows above the last.
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b[?1;0;256S\x1b[?63;1;4;22c");
  const ShowOnTerminal run = RunShow(terminal);
  ASSERT_EQ(run.graphics, TerminalGraphics::sixel);
  const auto images = terminal_images::DecodeSixels(run.stream);
  ASSERT_GE(images.size(), run.presented.size() * 9 / 10) << run.counts.dropped << " dropped";
  for (const auto& image : images) {
    ASSERT_TRUE(image.errors.empty()) << image.errors[0];
    ASSERT_EQ(image.width, 512);
    ASSERT_EQ(image.height, 384);
  }
  ExpectPresentedInOrder(images, run.presented, [](const terminal_images::SixelImage& image, const host::IndexedPicture& picture) {
    return SixelShows(image, picture, DacOf(picture));
  });
  // The picture goes with the alternate screen; the credit line is written on the user's screen.
  const std::size_t lastImage = run.stream.rfind("\x1bP");
  EXPECT_NE(run.stream.find("\x1b[?1049l", lastImage), std::string::npos);
}

TEST(TerminalPixels, TheKittyStreamGivesTheShownIndicesAndIsRemovedAtTheEnd) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  const ShowOnTerminal run = RunShow(terminal);
  ASSERT_EQ(run.graphics, TerminalGraphics::kitty);
  std::vector<std::string> others;
  const auto images = terminal_images::DecodeKittyImages(run.stream, &others);
  ASSERT_GE(images.size(), run.presented.size() * 9 / 10) << run.counts.dropped << " dropped";
  for (const auto& image : images) {
    ASSERT_EQ(image.error, "");
    ASSERT_EQ(image.width, 533);  // the whole 400 rows: kitty places without scrolling
    ASSERT_EQ(image.height, 400);
    ASSERT_EQ(image.keys.at("i"), "1996");
    ASSERT_EQ(image.keys.at("X"), "5");  // (640 − 533) / 2 = 53 pixels: 6 cells of 8, and 5 into the 7th
  }
  ExpectPresentedInOrder(images, run.presented, [](const terminal_images::KittyImage& image, const host::IndexedPicture& picture) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t index = SampledIndex(picture, x, y, image.width, image.height);
        const std::size_t p = static_cast<std::size_t>(y * image.width + x);
        if (image.indices[p] != index || image.palette[index] != picture.palette[index]) return false;
      }
    }
    return true;
  });
  // Taken away before the alternate screen is left, as on every ending.
  const std::size_t removal = run.stream.rfind(host::terminal::kittyRemoval);
  ASSERT_NE(removal, std::string::npos);
  EXPECT_GT(removal, run.stream.rfind("a=T"));
  EXPECT_LT(removal, run.stream.rfind("\x1b[?1049l"));
}

// The player's lines are cells written over the image, after each image sent while they are up;
// once they go, their cells are blanked. A kitty image lies under the text, so the cells show.
void ExpectTheLinesOverTheImages(terminal_images::ScriptedTerminal& terminal, TerminalGraphics expected,
                                 std::string_view imageStart) {
  struct BreakingClock final : host::WallClock {
    explicit BreakingClock(const terminal_images::ScriptedTerminal& screen) : terminal(screen) {}
    Time Now() override { return now; }
    void SleepUntil(Time moment) override {
      terminal.Drain();
      now = std::max(now, moment);
      if (!pressed && now > Time{} + std::chrono::seconds(1)) {
        pressed = true;
        machine::Keyboard::PressBreak();  // as SIGINT does
      }
    }
    const terminal_images::ScriptedTerminal& terminal;
    Time now{};
    bool pressed = false;
  } clock(terminal);
  machine::Keyboard::TakeBreak();
  host::terminal::TerminalFrontEnd frontEnd(terminal.Slave(), clock, TerminalSettings{{}, TerminalGraphics::automatic, {}});
  ASSERT_EQ(frontEnd.Graphics(), expected);
  host::PlayerSettings settings;
  settings.machine.frameTicks = machine::ticksPerSecond / 1000;
  EXPECT_EQ(harness::PlayTheShow(frontEnd, clock, settings), 255);
  machine::Keyboard::TakeBreak();

  const std::string stream = terminal.Output();
  const std::string note = "\x1b[0;1;33;40m Ctrl-Break:";
  const std::size_t firstNote = stream.find(note);
  ASSERT_NE(firstNote, std::string::npos) << "the note was never written";
  const std::size_t imageBefore = stream.rfind(imageStart, firstNote);
  ASSERT_NE(imageBefore, std::string::npos);
  // Each image sent while the note is up is followed by the note, before the next image.
  const std::size_t lastNote = stream.rfind(note);
  int imagesWithTheNote = 0;
  for (std::size_t at = stream.find(imageStart, firstNote); at != std::string::npos && at < lastNote;
       at = stream.find(imageStart, at + 1)) {
    const std::size_t next = stream.find(imageStart, at + 1);
    const std::size_t noteAfter = stream.find(note, at);
    ASSERT_NE(noteAfter, std::string::npos);
    if (next != std::string::npos) {
      ASSERT_LT(noteAfter, next) << "an image drawn over the note without it";
    }
    ++imagesWithTheNote;
  }
  EXPECT_GT(imagesWithTheNote, 10);
  // The note's 4 s end before the show does: its cells are blanked after the last one.
  const std::string blank = "\x1b[1;1H\x1b[48;5;16m" + std::string(60, ' ');
  EXPECT_NE(stream.find(blank, lastNote), std::string::npos) << "the note's cells were not blanked";
}

TEST(TerminalPixels, ThePlayersLinesAreCellsOverTheSixelImages) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b[?1;0;256S\x1b[?63;1;4;22c");
  ExpectTheLinesOverTheImages(terminal, TerminalGraphics::sixel, "\x1bP");
}

TEST(TerminalPixels, ThePlayersLinesAreCellsOverTheKittyImagesWhichLieUnderTheText) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  ExpectTheLinesOverTheImages(terminal, TerminalGraphics::kitty, "\x1b_Ga=T");
  const auto images = terminal_images::DecodeKittyImages(terminal.Output(), nullptr);
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(images.front().keys.at("z"), "-1");
}

}  // namespace
