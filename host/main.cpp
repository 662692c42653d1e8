// The program: the show on its virtual PC, with the front ends the command line chose.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "host/ending/abrupt_ending.h"
#include "host/files/publishable_name.h"
#include "host/headless/frame_capture.h"
#include "host/environment_variables.h"
#include "host/front_end_choice.h"
#include "host/headless/realtime_headless.h"
#include "host/headless/picture_capture.h"
#include "host/command_line/command_line.h"
#include "host/quoted.h"
#include "host/program_name.h"
#include "host/player/player.h"
#include "host/record/recording.h"
#include "host/record/recording_memory.h"
#include "host/terminal/terminal_detection.h"
#include "host/terminal/terminal_front_end.h"
#include "host/window/window_front_end.h"
#include "host/window/window_icon_file.h"
#include "host/window/window_loader.h"
#include "host/host_error.h"
#include "host/posix/interrupt_as_break.h"
#include "host/posix/posix_host.h"
#include "host/posix/standard_output.h"
#include "host/posix/system_wall_clock.h"
#include "host/posix/usable_cores.h"
#include "machine/machine.h"
#include "show/show.h"

namespace {

// --colors, or what the terminal's environment says it has.
host::terminal::ColourDepth TerminalColours(const host::Options& options) {
  if (options.terminalColours) return *options.terminalColours;
  return host::terminal::ColoursFromEnvironment(host::Environment(host::EnvironmentVariable::ColorTerm).value_or(""),
                                                host::Environment(host::EnvironmentVariable::Term).value_or(""));
}

// The front end the command line and this host give the run, with its notes said; a window asked
// for a monitor there is not: nothing (the usage error is said).
std::optional<host::FrontEndChoice> DecideFrontEnd(const host::Options& options, bool capturing) {
  // A capture runs flat out and shows nothing meanwhile, unless a front end is asked for.
  const host::FrontEndChoice wanted =
      capturing && options.frontEnd == host::FrontEndChoice::Automatic ? host::FrontEndChoice::Headless
                                                                        : options.frontEnd;
  // Looking for a display loads the window's module: only when the window may be the one.
  const bool mayShowWindow = wanted == host::FrontEndChoice::Automatic || wanted == host::FrontEndChoice::Window;
  const bool displayReachable = mayShowWindow && host::DisplayReachable();
  const host::FrontEndDecision decision = host::ChooseFrontEnd(wanted, displayReachable, ::isatty(STDOUT_FILENO) == 1);
  if (decision.error) throw host::HostError(std::string(*decision.error));
  if (decision.note) std::cerr << host::programName << ": " << *decision.note << '\n';
  if (const auto unused = host::UnusedOptionsNote(decision.frontEnd, options.frontEndOptions)) {
    std::cerr << host::programName << ": " << *unused << '\n';
  }
  if (decision.frontEnd == host::FrontEndChoice::Terminal) {
    if (const std::optional<std::string> codeset = host::terminal::NonUtf8Codeset()) {
      throw host::HostError("the terminal needs a UTF-8 locale for the half blocks and the text screen, and this "
                            "one's character set is " + *codeset + " (LANG=C.UTF-8 chooses UTF-8)");
    }
  }
  if (decision.frontEnd == host::FrontEndChoice::Window && options.window.display) {
    const int monitors = host::DisplayCount();
    if (*options.window.display >= monitors) {
      std::cerr << host::UsageErrorText("--display " + std::to_string(*options.window.display) +
                                        ": there is no such monitor; this desktop has " + std::to_string(monitors) +
                                        " (0 is the first)");
      return std::nullopt;
    }
  }
  return decision.frontEnd;
}

// The captures, which never wait: each writes every frame as the machine produces it, and says
// what it wrote once the show is over.
struct Captures {
  explicit Captures(const host::Options& options) {
    if (options.frames) {
      frames = std::make_unique<host::FrameCapture>(
          *options.frames, options.replaceFrames ? host::files::Replace::Always : host::files::Replace::Never);
    }
    if (options.picture) {
      picture = std::make_unique<host::PictureCapture>(
          options.picture->path, options.picture->moment, options.picture->size, options.picture->scale,
          options.picture->replace ? host::files::Replace::Always : host::files::Replace::Never);
    }
  }

  void AttachTo(std::vector<machine::FrontEnd*>& frontEnds) const {
    if (frames) frontEnds.push_back(frames.get());
    if (picture) frontEnds.push_back(picture.get());
  }

  void ReportWritten() const {
    if (frames) frames->ReportWritten();
    if (picture) picture->ReportWritten();
  }

  std::unique_ptr<host::FrameCapture> frames;
  std::unique_ptr<host::PictureCapture> picture;
};

// The driver of the front end a person watches; none for a run that shows nothing and keeps no time.
std::unique_ptr<host::Driver> OpenDriver(host::FrontEndChoice frontEnd, const host::Options& options) {
  switch (frontEnd) {
    case host::FrontEndChoice::Window: {
      const std::optional<host::ArgbPicture> icon = host::LoadWindowIcon(host::ProgramFolder());
      return std::make_unique<host::WindowFrontEnd>(host::WindowModule(), options.window, host::posix::SystemWallClock(),
                                                    icon ? &*icon : nullptr);
    }
    case host::FrontEndChoice::Terminal:
      return std::make_unique<host::terminal::TerminalFrontEnd>(
          STDOUT_FILENO, host::posix::SystemWallClock(),
          host::terminal::TerminalSettings{TerminalColours(options), options.terminalGraphics, options.terminalScale,
                                           options.loop});
    case host::FrontEndChoice::Automatic:
    case host::FrontEndChoice::Headless:
      break;
  }
  if (options.realtime) return std::make_unique<host::RealtimeHeadless>(host::posix::SystemWallClock());
  return nullptr;
}

// --hashes: the list on standard output line by line, or a file written whole at the end, which
// replaces one that is there only with --force (checked when made, so no show runs for nothing).
class HashList {
 public:
  explicit HashList(const host::Options& options)
      : path_(options.hashes && *options.hashes != "-" ? options.hashes : std::nullopt),
        replace_(options.replaceHashes ? host::files::Replace::Always : host::files::Replace::Never) {
    if (path_) host::files::CheckPublishable(*path_, replace_, " (pass --force to replace it)");
    if (options.hashes) {
      hashes_.emplace([this](std::string_view line) {
        if (path_) {
          text_.append(line).push_back('\n');
        } else {
          host::posix::WriteStandardOutput(std::string(line) + '\n');
        }
      });
    }
  }

  machine::FrontEnd* FrontEnd() { return hashes_ ? &*hashes_ : nullptr; }

  // The file, once the show is over.
  void Finish() const {
    if (!path_) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
    host::files::WriteWholeFile(*path_, std::span<const uint8_t>(bytes, text_.size()), replace_,
                                " (pass --force to replace it)");
  }

 private:
  std::optional<std::string> path_;
  host::files::Replace replace_;
  std::string text_;
  std::optional<host::MonitorHashes> hashes_;
};

// The show played on the front ends the options ask for; the program's exit code, or the
// recording's.
int PlayTheShow(const host::Options& options, host::FrontEndChoice frontEnd, bool capturing) {
  const Captures captures(options);
  const std::unique_ptr<host::Driver> driver = OpenDriver(frontEnd, options);
  // Made here, inside the caller's try block, so that a failed or interrupted recording has
  // removed its partial file by the time the message is printed.
  std::unique_ptr<host::Recording> recording;
  if (options.record) recording = std::make_unique<host::Recording>(*options.record, options.machine.frameTicks);
  HashList hashes(options);

  std::vector<machine::FrontEnd*> attached;
  captures.AttachTo(attached);
  if (hashes.FrontEnd() != nullptr) attached.push_back(hashes.FrontEnd());
  if (recording) attached.push_back(&recording->FrontEnd());
  // SIGINT is Ctrl-Break from here to the end of the run (before it, the abrupt ending's): so,
  // once the terminal mirror below is open, a press reaches the show.
  std::optional<host::posix::InterruptAsBreak> breakOnInterrupt;
  if (options.breakOnInterruptSignal) breakOnInterrupt.emplace();
  host::posix::PosixHost posixHost(options.mirrorConsoleToTerminal);
  const host::PlayerSettings playerSettings{options.machine, options.from.value_or(0), options.from.has_value(),
                                            options.loop, capturing};
  host::Player player(playerSettings, posixHost, attached, host::posix::SystemWallClock(), driver.get());
  const int exitCode = player.Play(host::Program{ProgramEntry, ResetShowState});
  breakOnInterrupt.reset();
  if (const auto* window = dynamic_cast<const host::WindowFrontEnd*>(driver.get()); window != nullptr && options.stats) {
    std::cerr << window->StatisticsLine() << '\n';
  }
  hashes.Finish();
  captures.ReportWritten();
  return recording ? recording->Finish(exitCode) : exitCode;
}

// How a run ends: with an exit code, or by a signal that stopped it, once it has cleaned up.
struct RunEnd {
  int exitCode;
  int signalNumber = 0;  // 0: exit with exitCode
};

// The run from its command line to its end, before standard output's final check.
RunEnd Run(int argc, char** argv) {
  const host::ParseResult parsed = host::ParseCommandLine(argc, argv);
  if (!parsed.options) return {parsed.exitCode};
  const host::Options& options = *parsed.options;

  // A fatal signal removes what is half-written before it ends us; a file-size limit is a write
  // error with a message (EFBIG), not a silent death.
  const host::ending::FatalSignals fatalSignals;
  std::signal(SIGXFSZ, SIG_IGN);
  // A recording whose frames the machine cannot hold is refused before anything starts.
  if (options.record) {
    const unsigned cores = host::posix::UsableCores();
    if (const std::optional<uint64_t> available = host::AvailableMemory()) {
      if (const auto refusal = host::RecordingMemoryRefusal(*options.record, cores, cores, *available)) {
        std::cerr << host::programName << ": " << *refusal << '\n';
        return {host::usageExitCode};
      }
    }
  }
  try {
    const bool capturing = options.frames || options.record || options.picture || options.hashes;
    const std::optional<host::FrontEndChoice> frontEnd = DecideFrontEnd(options, capturing);
    if (!frontEnd) return {host::usageExitCode};
    return {PlayTheShow(options, *frontEnd, capturing)};
  } catch (const host::Interrupted& interruption) {
    std::cerr << host::programName << ": " << host::EscapedLines(interruption.what()) << '\n';
    return {interruption.exitCode, interruption.signalNumber};
  } catch (const host::HostError& error) {
    std::cerr << host::programName << ": " << host::EscapedLines(error.what()) << '\n';
    return {host::hostFailureExitCode};
  } catch (const std::exception& error) {
    // Caught so that the stack unwinds and every front end gives back what it holds.
    std::cerr << host::programName << ": internal error: " << host::EscapedLines(error.what()) << '\n';
    return {host::hostFailureExitCode};
  }
}

}  // namespace

int main(int argc, char** argv) {
  const RunEnd end = Run(argc, argv);
  // Standard output lost to a full disk or a closed pipe is a failure, however the run went.
  const int exitCode = host::posix::ExitCodeAfterStandardOutput(end.exitCode);
  // A stop signal caught while cleaning up ends the program as it would have: the fatal signals'
  // table is given back by now, so the signal takes the course it had when the program started
  // (one ignored then was never caught).
  if (end.signalNumber != 0) host::posix::EndBySignal(end.signalNumber);
  return exitCode;
}
