// The settings of the machine, the front ends and the captures as the command line gives them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/front_end_choice.h"
#include "host/record/record_options.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_graphics.h"
#include "host/window/window_settings.h"
#include "machine/machine.h"

namespace host {

struct Options {
  machine::Settings machine;
  FrontEndChoice frontEnd = FrontEndChoice::Automatic;
  bool realtime = false;                        // headless: the virtual clock follows the wall clock
  std::optional<terminal::ColourDepth> terminalColours;  // --colors; none: what the terminal says it has
  terminal::TerminalGraphics terminalGraphics = terminal::TerminalGraphics::automatic;  // --terminal-graphics
  Scale terminalScale = Scale::nearest;  // the terminal's pixels: exact unless --scale asks otherwise
  std::optional<std::filesystem::path> frames;  // write every screen write as a PNG here
  bool replaceFrames = false;                   // --force with --frames: frames there are replaced
  std::optional<RecordOptions> record;          // --record: a video of the show
  std::optional<std::string> hashes;            // --hashes: the monitor's hash list here; "-": standard output
  bool replaceHashes = false;                   // --force with --hashes FILE
  struct Picture {
    std::filesystem::path path;
    machine::Tick moment = 0;
    Size size{1600, 1200};
    Scale scale = Scale::sharp;
    bool replace = false;  // --force: a file at `path` is replaced
  };
  std::optional<Picture> picture;                 // --picture: one moment as a PNG
  WindowSettings window;
  bool stats = false;  // the window's pacing figures on standard error at the end
  // Options of one front end given while the choice is left to the program: a note names those
  // the choice leaves unused.
  std::vector<FrontEndOption> frontEndOptions;
  // The player (not with a recording, which has its own --from): where the window, the terminal
  // or a headless run starts, and whether the show runs again when it ends.
  std::optional<machine::Tick> from;
  bool loop = false;
  bool mirrorConsoleToTerminal = true;  // copy console text to the controlling terminal, take its keys
  bool breakOnInterruptSignal = true;   // SIGINT presses Ctrl-Break while the program runs
};

}  // namespace host
