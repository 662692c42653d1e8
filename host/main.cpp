// intro: the show on its virtual PC, with the front ends the command line chose.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <vector>

#include "host/frame_capture.h"
#include "host/front_end_choice.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/window/window.h"
#include "machine/host_error.h"
#include "machine/machine.h"
#include "show/show.h"

int main(int argc, char** argv) {
  const host::ParseResult parsed = host::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const host::Options& options = *parsed.options;

  try {
    host::Surroundings surroundings;
    surroundings.standardOutputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (options.frontEnd != host::FrontEndChoice::Headless) surroundings.displayReachable = host::DisplayReachable();
    const host::FrontEndDecision decision = host::ChooseFrontEnd(options.frontEnd, surroundings);
    if (!decision.kind) throw machine::HostError(decision.error);

    std::vector<std::unique_ptr<machine::FrontEnd>> frontEnds;
    // The capture never waits: it writes each frame as the machine produces it.
    if (options.frames) frontEnds.push_back(std::make_unique<host::FrameCapture>(*options.frames));
    host::Window* window = nullptr;
    if (*decision.kind == host::FrontEndKind::Window) {
      std::unique_ptr<host::Window> opened = host::OpenWindow(options.window, machine::SystemWallClock());
      window = opened.get();
      frontEnds.push_back(std::move(opened));
    } else if (options.realtime) {
      frontEnds.push_back(std::make_unique<host::RealtimeHeadless>(machine::SystemWallClock()));
    }

    std::vector<machine::FrontEnd*> attached;
    for (const auto& frontEnd : frontEnds) attached.push_back(frontEnd.get());
    machine::Machine pc(options.machine, attached);
    if (window != nullptr) window->ConnectKeyboard(pc.Keys());
    const int exitCode = pc.Run(ProgramEntry);
    if (window != nullptr && options.stats) std::cerr << window->StatisticsLine() << '\n';
    return exitCode;
  } catch (const machine::HostError& error) {
    std::cerr << "intro: " << error.what() << '\n';
    return machine::hostFailureExitCode;
  }
}
