// The command line: the machine's settings, checked before anything of the show runs.
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <tuple>

#include "host/host_error.h"
#include "host/option_values.h"

namespace host {

ParseResult ParseCommandLine(int argc, char** argv) {
  CLI::App app{
      "Plays the intro on a small virtual PC: 320 x 200 x 256 VGA frames, then the text screen "
      "with the credit line. The options are settings of that PC; the show itself takes none.",
      "intro"};
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION);

  Options options;
  bool headless = false, showInWindow = false, showInTerminal = false;
  std::string colours = "24bit";
  std::string aspect;
  std::string screenshotDirectory;
  std::string time;
  std::string speed;
  std::string freeMemory;
  std::string frames;
  std::string record;
  std::string hashes;
  std::string recordSize;
  std::string tail;
  std::string from;
  std::string to;
  bool force = false;

  CLI::Option* headlessFlag = app.add_flag("--headless", headless, "Show nothing (for tests, benchmarks and scripts)");
  CLI::Option* windowFlag = app.add_flag("--window", showInWindow, "Show it in a window (the default when a display is reachable)");
  CLI::Option* terminalFlag =
      app.add_flag("--terminal", showInTerminal,
                   "Show it in this terminal (the default without a display when standard output is a terminal)");
  headlessFlag->excludes(windowFlag)->excludes(terminalFlag);
  windowFlag->excludes(terminalFlag);
  app.add_option("--colors", colours, "Terminal colours: 24bit, or 256 for terminals without 24-bit colour")
      ->type_name("24bit|256")
      ->check(CLI::IsMember({"24bit", "256"}));
  app.add_option("--time", time, "Fixed time of day DOS reports, HH:MM:SS.hh (seeds the show)")
      ->type_name("HH:MM:SS.hh");
  app.add_option("--speed", speed,
                 "Frames the processor computes per second (at least 1), or max (default: one a refresh, ~70.086)")
      ->type_name("FPS|max");
  app.add_flag("--realtime", options.realtime,
               "Pace the virtual clock by the wall clock (a headless run otherwise goes flat out)");
  app.add_option("--free-memory", freeMemory, 
                 "Bytes of free conventional memory (default " + std::to_string(machine::defaultFreeMemory) + ")")
      ->type_name("BYTES");
  app.add_option("--frames", frames, "Write every frame written to video memory as a PNG into DIR")
      ->type_name("DIR");

  app.add_option("--hashes", hashes,
                 "Write one line per display refresh at which the picture changed: the refresh, G or T, and the "
                 "FNV-1a hash of what the monitor shows, into FILE (- for standard output)")
      ->type_name("FILE");

  const std::string windowGroup = "The window";
  app.add_option("--aspect", aspect, "The window's pixel shape: 4:3 as on a VGA monitor (default), or square")
      ->type_name("4:3|square")
      ->check(CLI::IsMember({"4:3", "square"}))
      ->group(windowGroup);
  app.add_flag("--fullscreen", options.window.fullscreen, "Start the window in fullscreen (Alt+Enter or F11 toggles)")
      ->group(windowGroup);
  app.add_flag("--exit-at-end", options.window.exitAtEnd,
               "Close the window when the program ends (otherwise it waits for a key)")
      ->group(windowGroup);
  app.add_option("--screenshot-dir", screenshotDirectory, "Where F12 writes the window's screenshots (default: .)")
      ->type_name("DIR")
      ->group(windowGroup);
  app.add_flag("--stats", options.stats,
               "At the end, print the window's refreshes shown and dropped and its lag on standard error")
      ->group(windowGroup);

  app.add_option("--record", record,
                 "Record a video of the show into FILE, at full speed, one frame per display refresh; "
                 "the extension chooses the format: .mp4 (H.264, 1600x1200), .mkv (lossless FFV1, 640x400), "
                 ".gif (640x480, half the refresh rate)")
      ->type_name("FILE");
  app.add_option("--record-size", recordSize, "Frame size of an .mp4 recording (default 1600x1200)")
      ->type_name("WxH");
  app.add_option("--tail", tail, "Seconds the recording holds the final screen after the program's exit (default 3)")
      ->type_name("SECONDS");
  app.add_option("--from", from, "Record from this moment of the show's virtual time (default 0)")
      ->type_name("SECONDS");
  app.add_option("--to", to, "Record up to this moment of virtual time, and end the show there")
      ->type_name("SECONDS");
  app.add_flag("--force", force, "Let --record overwrite an existing file");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return ParseResult{std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << '\n';
    return ParseResult{std::nullopt, 0};
  } catch (const CLI::ParseError& error) {
    std::cerr << "intro: " << error.what() << " (see intro --help)\n";
    return ParseResult{std::nullopt, host::usageExitCode};
  }

  auto fail = [](const std::string& message) {
    std::cerr << "intro: " << message << " (see intro --help)\n";
    return ParseResult{std::nullopt, host::usageExitCode};
  };
  // An option given with an empty value ("--time=") is as malformed as any other value.
  if (app.count("--time") > 0) {
    options.machine.fixedTime = ParseTimeOfDay(time);
    if (!options.machine.fixedTime) return fail("--time: '" + time + "' is not a time of day HH:MM:SS.hh");
  }
  if (app.count("--speed") > 0) {
    const auto frameTicks = ParseSpeed(speed);
    if (!frameTicks) return fail("--speed: '" + speed + "' is neither a number of frames a second of at least 1 nor max");
    options.machine.frameTicks = *frameTicks;
  }
  if (app.count("--free-memory") > 0) {
    const auto bytes = ParseBytes(freeMemory);
    if (!bytes) return fail("--free-memory: '" + freeMemory + "' is not a number of bytes from 0 to 4294967296");
    options.machine.freeMemory = *bytes;
  }
  if (headless) options.frontEnd = FrontEndChoice::Headless;
  if (showInWindow) options.frontEnd = FrontEndChoice::Window;
  if (showInTerminal) options.frontEnd = FrontEndChoice::Terminal;
  if (colours == "256") options.terminalColours = terminal::ColourDepth::Palette256;
  if (aspect == "square") options.window.aspect = PixelAspect::Square;
  if (app.count("--screenshot-dir") > 0) {
    if (screenshotDirectory.empty()) return fail("--screenshot-dir: the folder name is empty");
    options.window.screenshotDirectory = screenshotDirectory;
  }
  if (app.count("--frames") > 0) {
    if (frames.empty()) return fail("--frames: the directory name is empty");
    options.frames = frames;
  }

  if (app.count("--hashes") > 0) {
    if (hashes.empty()) return fail("--hashes: the file name is empty");
    options.hashes = hashes;
  }

  if (app.count("--record") == 0) {
    for (const auto* recordingOnly : {"--record-size", "--tail", "--from", "--to", "--force"}) {
      if (app.count(recordingOnly) > 0) return fail(std::string(recordingOnly) + " needs --record FILE");
    }
  } else {
    const std::optional<VideoFormat> format = FormatForPath(record);
    if (!format) {
      return fail("--record: '" + record + "' has an extension this program cannot record; use one of " +
                  SupportedExtensions());
    }
    RecordOptions recording{record, *format, format->defaultSize, RecordingSpan{}, force};
    if (app.count("--record-size") > 0) {
      if (!format->sizeCanChange) return fail("--record-size applies to .mp4 only");
      const auto size = ParseFrameSize(recordSize);
      if (!size) return fail("--record-size: '" + recordSize + "' is not WxH with even sizes from 2 to 8192");
      recording.size = *size;
    }
    std::optional<machine::Tick> tailTicks, fromTicks, toTicks;
    const std::tuple<const char*, const std::string*, std::optional<machine::Tick>*> moments[] = {
        {"--tail", &tail, &tailTicks}, {"--from", &from, &fromTicks}, {"--to", &to, &toTicks}};
    for (const auto& [name, text, ticks] : moments) {
      if (app.count(name) == 0) continue;
      *ticks = ParseSeconds(*text);
      if (!*ticks) return fail(std::string(name) + ": '" + *text + "' is not a number of seconds from 0 to 86400");
    }
    recording.span = RecordingSpan{fromTicks.value_or(0), toTicks, tailTicks.value_or(defaultTail)};
    if (recording.span.to && *recording.span.to <= recording.span.from) return fail("--to must come after --from");
    if (options.realtime) return fail("--record runs at full speed; --realtime does not go with it");
    options.record = recording;
  }

  // A recording keeps the terminal for its progress bar and takes Ctrl-C to stop it: the
  // console's text and Ctrl-Break go to the show only when nothing is recorded.
  options.mirrorConsoleToTerminal = !options.record;
  options.breakOnInterruptSignal = !options.record;
  return ParseResult{options, 0};
}

}  // namespace host
