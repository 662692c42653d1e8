// intro: the show on its virtual PC, with the front ends the command line chose.
#include <iostream>
#include <memory>
#include <vector>

#include "host/frame_capture.h"
#include "host/headless.h"
#include "host/options.h"
#include "machine/host_error.h"
#include "machine/machine.h"
#include "show/show.h"

int main(int argc, char** argv) {
  const host::ParseResult parsed = host::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const host::Options& options = *parsed.options;

  try {
    std::vector<std::unique_ptr<machine::FrontEnd>> frontEnds;
    // The capture never waits: it writes each frame as the machine produces it.
    if (options.frames) frontEnds.push_back(std::make_unique<host::FrameCapture>(*options.frames));
    if (options.realtime) frontEnds.push_back(std::make_unique<host::RealtimeHeadless>(machine::SystemWallClock()));

    std::vector<machine::FrontEnd*> attached;
    for (const auto& frontEnd : frontEnds) attached.push_back(frontEnd.get());
    machine::Machine pc(options.machine, attached);
    return pc.Run(ProgramEntry);
  } catch (const machine::HostError& error) {
    std::cerr << "intro: " << error.what() << '\n';
    return machine::hostFailureExitCode;
  }
}
