// intro: the show on its virtual PC, with the front ends the command line chose.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include "host/frame_capture.h"
#include "host/front_end_choice.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/host_error.h"
#include "machine/machine.h"
#include "show/show.h"

namespace {

// This build has no window front end, so for the default choice no display is ever reachable.
constexpr bool displayReachable = false;

}  // namespace

int main(int argc, char** argv) {
  const host::ParseResult parsed = host::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const host::Options& options = *parsed.options;

  try {
    const host::FrontEndDecision decision =
        host::ChooseFrontEnd(options.frontEnd, displayReachable, ::isatty(STDOUT_FILENO) == 1);
    if (decision.note && !options.frames) std::cerr << *decision.note << '\n';  // unless something is saved

    std::vector<std::unique_ptr<machine::FrontEnd>> frontEnds;
    // The capture never waits: it writes each frame as the machine produces it.
    if (options.frames) frontEnds.push_back(std::make_unique<host::FrameCapture>(*options.frames));
    switch (decision.frontEnd) {
      case host::FrontEndChoice::Window:
        throw machine::HostError("--window: this build has no window front end");
      case host::FrontEndChoice::Terminal:
        frontEnds.push_back(std::make_unique<host::terminal::TerminalFrontEnd>(
            STDOUT_FILENO, machine::SystemWallClock(), options.terminalColours));
        break;
      case host::FrontEndChoice::Automatic:
      case host::FrontEndChoice::Headless:
        if (options.realtime) frontEnds.push_back(std::make_unique<host::RealtimeHeadless>(machine::SystemWallClock()));
        break;
    }

    std::vector<machine::FrontEnd*> attached;
    for (const auto& frontEnd : frontEnds) attached.push_back(frontEnd.get());
    machine::Machine pc(options.machine, attached);
    return pc.Run(ProgramEntry);
  } catch (const machine::HostError& error) {
    std::cerr << "intro: " << error.what() << '\n';
    return machine::hostFailureExitCode;
  } catch (const std::exception& error) {
    // Caught so that the stack unwinds and every front end gives back what it holds.
    std::cerr << "intro: internal error: " << error.what() << '\n';
    return machine::hostFailureExitCode;
  }
}
