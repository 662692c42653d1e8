// intro: the show on its virtual PC, with the front ends the command line chose.
#include <iostream>
#include <memory>
#include <vector>

#include "host/frame_capture.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/record/recording.h"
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
    // Declared inside the try block, so that a failed or interrupted recording has removed its
    // partial file by the time the message is printed.
    std::unique_ptr<host::Recording> recording;
    if (options.record) recording = std::make_unique<host::Recording>(*options.record, options.machine.frameTicks);

    std::vector<machine::FrontEnd*> attached;
    for (const auto& frontEnd : frontEnds) attached.push_back(frontEnd.get());
    if (recording) attached.push_back(&recording->FrontEnd());
    machine::Machine pc(options.machine, attached);
    const int exitCode = pc.Run(ProgramEntry);
    return recording ? recording->Finish(exitCode) : exitCode;
  } catch (const host::Interrupted& interruption) {
    std::cerr << "intro: " << interruption.what() << '\n';
    return interruption.exitCode;
  } catch (const machine::HostError& error) {
    std::cerr << "intro: " << error.what() << '\n';
    return machine::hostFailureExitCode;
  }
}
