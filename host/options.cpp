// The command line: the machine's settings, checked before anything of the show runs.
#include "host/options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "host/host_error.h"
#include "host/option_values.h"
#include "host/player/player_key.h"

namespace host {

namespace {

// What the help promises and CLI11 alone would let pass: each option is given once, a flag takes
// no value ("--headless=false"), and a long option's name with one dash ("-headless", which CLI11
// would read as -h and more) is no option. The first such misuse, described, or none.
std::optional<std::string> OptionMisuse(const CLI::App& app, int argc, char** argv) {
  std::map<std::string, int> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const bool twoDashes = argument.starts_with("--");
    const bool oneDash = !twoDashes && argument.size() > 2 && argument[0] == '-';
    if (!twoDashes && !oneDash) continue;
    const std::string_view word = argument.substr(twoDashes ? 2 : 1);
    const std::string name(word.substr(0, word.find('=')));
    const CLI::Option* option = nullptr;
    for (const CLI::Option* candidate : app.get_options()) {
      for (const std::string& longName : candidate->get_lnames()) {
        if (longName == name) option = candidate;
      }
    }
    if (option == nullptr) continue;  // CLI11 names what it does not know
    if (oneDash) return "-" + std::string(word) + " is not an option; did you mean --" + std::string(word) + "?";
    if (++given[name] > 1) return "--" + name + " is given more than once";
    if (option->get_expected_max() == 0 && word.find('=') != std::string_view::npos) {
      return "--" + name + " is a flag and takes no value";
    }
  }
  return std::nullopt;
}

// The help or the version on standard output, which may be a full disk or a closed pipe: as GNU
// tools do, a failed write is an error with a message, not a success.
ParseResult PrintOnStandardOutput(std::string_view text, const char* what) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::cerr << "intro: cannot write " << what << " to standard output: " << std::strerror(errno) << '\n';
      return ParseResult{std::nullopt, hostFailureExitCode};
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return ParseResult{std::nullopt, 0};
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  CLI::App app{
      "Plays the intro on a small virtual PC: 320 x 200 x 256 VGA frames, then the text screen "
      "with the credit line. The options are settings of that PC; the show itself takes none.",
      "intro"};
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION +
                                        "\nCopyright (C) 2026 the intro authors.\nLicense MIT <https://opensource.org/license/mit>.");
  // The player's keys, in the window and the terminal.
  std::string keys = "Keys in the window and the terminal:\n";
  for (const std::string_view line : playerKeysHelp) keys += "  " + std::string(line) + "\n";
  keys += "  " + std::string(windowKeysHelp) + " (the window)\n";
  app.footer(keys);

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
  std::string graphics = "auto";
  app.add_option("--terminal-graphics", graphics,
                 "How the terminal draws: auto asks it (sixel or kitty pixels where it has them, else half "
                 "blocks), or sixel, kitty, blocks")
      ->type_name("auto|sixel|kitty|blocks")
      ->check(CLI::IsMember({"auto", "sixel", "kitty", "blocks"}));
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
  app.add_option("--record-size", recordSize,
                 "Frame size of an .mp4 recording (default 1600x1200), or 720p, 1080p, 1440p, 4k (2160p); "
                 "the picture keeps 4:3 with square pixels, centred on black")
      ->type_name("WxH|NAME");
  app.add_option("--tail", tail, "Seconds the recording holds the final screen after the program's exit (default 3)")
      ->type_name("SECONDS");
  app.add_option("--from", from,
                 "Start at this moment of the show's virtual time, in seconds (default 0); with --record, "
                 "record from it")
      ->type_name("SECONDS");
  app.add_option("--to", to, "Record up to this moment of virtual time, and end the show there")
      ->type_name("SECONDS");
  app.add_flag("--force", force, "Let --record, --frames, --picture and --hashes replace the files already there");

  const std::string playerGroup = "The player";
  std::string display;
  app.add_flag("--loop", options.loop,
               "When the show ends, run it again at the time of day the machine's clock has reached "
               "(not with --record, --frames or --picture)")
      ->group(playerGroup);
  app.add_option("--display", display, "The monitor for the window and for fullscreen, 0 the first")
      ->type_name("N")
      ->group(playerGroup);

  // How the picture is drawn at other sizes than its own, wherever pixels are drawn.
  std::string scale;
  app.add_option("--scale", scale,
                 "How the picture is scaled in the window, F12 screenshots and .mp4: nearest (each pixel "
                 "repeated), sharp (whole-factor growth, then smoothed to the size; the default) or crt "
                 "(as a VGA monitor showed it)")
      ->type_name("nearest|sharp|crt");
  std::string recordRate;
  app.add_option("--record-rate", recordRate,
                 "Frames a second of an .mp4 for players and sites that do not take 70.086: 60 or 50, each "
                 "frame the newest refresh at its moment (default: one frame per refresh)")
      ->type_name("60|50");
  std::string picture, pictureAt, pictureSize;
  app.add_option("--picture", picture,
                 "Write what the monitor showed at --at SECONDS of virtual time as a PNG into FILE, drawn at "
                 "--picture-size (default 1600x1200) in --scale, and end there; no window")
      ->type_name("FILE");
  app.add_option("--at", pictureAt, "The moment --picture shows, in seconds of virtual time (default 0)")
      ->type_name("SECONDS");
  app.add_option("--picture-size", pictureSize, "The size of the --picture PNG, WxH from 1 to 8192 each")
      ->type_name("WxH");

  auto fail = [](const std::string& message) {
    std::cerr << "intro: " << message << " (see intro --help)\n";
    return ParseResult{std::nullopt, host::usageExitCode};
  };
  if (const std::optional<std::string> misuse = OptionMisuse(app, argc, argv)) return fail(*misuse);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return PrintOnStandardOutput(app.help(), "the help");
  } catch (const CLI::CallForVersion&) {
    return PrintOnStandardOutput(app.version() + '\n', "the version");
  } catch (const CLI::ParseError& error) {
    std::cerr << "intro: " << error.what() << " (see intro --help)\n";
    return ParseResult{std::nullopt, host::usageExitCode};
  }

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
  if (graphics != "auto") {
    options.terminalGraphics = graphics == "sixel"   ? terminal::TerminalGraphics::sixel
                               : graphics == "kitty" ? terminal::TerminalGraphics::kitty
                                                     : terminal::TerminalGraphics::blocks;
  }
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
    options.replaceHashes = force;
  }

  if (force && app.count("--record") == 0 && app.count("--frames") == 0 && app.count("--picture") == 0 &&
      app.count("--hashes") == 0) {
    return fail("--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE");
  }
  options.replaceFrames = force && options.frames;

  const std::optional<Filter> filter = app.count("--scale") > 0 ? FilterNamed(scale) : Filter::sharp;
  if (!filter) return fail("--scale: '" + scale + "' is none of nearest, sharp, crt");
  options.window.filter = *filter;
  // Sixel and kitty pictures keep the VGA's own indices unless a scale is asked for by name.
  if (app.count("--scale") > 0) options.terminalFilter = *filter;

  if (app.count("--picture") == 0) {
    for (const auto* pictureOnly : {"--at", "--picture-size"}) {
      if (app.count(pictureOnly) > 0) return fail(std::string(pictureOnly) + " needs --picture FILE");
    }
  } else {
    if (picture.empty()) return fail("--picture: the file name is empty");
    if (app.count("--record") > 0) return fail("--picture ends the show at its moment; --record does not go with it");
    if (app.count("--from") > 0) return fail("--picture shows the moment --at names; --from does not go with it");
    Options::Still still{picture, 0, {1600, 1200}, *filter, force};
    if (app.count("--at") > 0) {
      const auto moment = ParseSeconds(pictureAt);
      if (!moment) return fail("--at: '" + pictureAt + "' is not a number of seconds from 0 to 86400");
      still.moment = *moment;
    }
    if (app.count("--picture-size") > 0) {
      const auto size = ParsePictureSize(pictureSize);
      if (!size) return fail("--picture-size: '" + pictureSize + "' is not WxH with sizes from 1 to 8192");
      still.size = *size;
    }
    options.picture = still;
  }

  // ---- the player's settings ----
  if (app.count("--from") > 0 && app.count("--record") == 0) {
    if (app.count("--frames") > 0) return fail("--from does not go with --frames, which writes every frame");
    options.from = ParseSeconds(from);
    if (!options.from) return fail("--from: '" + from + "' is not a number of seconds from 0 to 86400");
  }
  if (options.loop && (app.count("--record") > 0 || app.count("--frames") > 0 || app.count("--picture") > 0)) {
    return fail("--loop runs the show again and again: it does not go with --record, --frames or --picture");
  }
  if (app.count("--display") > 0) {
    int monitor = -1;
    const auto [end, error] = std::from_chars(display.data(), display.data() + display.size(), monitor);
    if (display.empty() || error != std::errc() || end != display.data() + display.size() || monitor < 0) {
      return fail("--display: '" + display + "' is not a monitor's number, 0 the first");
    }
    options.window.display = monitor;
  }

  if (app.count("--record") == 0) {
    for (const auto* recordingOnly : {"--record-size", "--record-rate", "--tail", "--to"}) {
      if (app.count(recordingOnly) > 0) return fail(std::string(recordingOnly) + " needs --record FILE");
    }
  } else {
    const std::optional<VideoFormat> format = FormatForPath(record);
    if (!format) {
      return fail("--record: '" + record + "' has an extension this program cannot record; use one of " +
                  SupportedExtensions());
    }
    RecordOptions recording{record, *format, format->defaultSize, RecordingSpan{}, force, Filter::nearest, std::nullopt};
    // Size, rate and scale are the .mp4's; the archive and the GIF are what they are.
    for (const auto* mp4Only : {"--record-size", "--record-rate"}) {
      if (app.count(mp4Only) > 0 && !format->sizeCanChange) {
        return fail(std::string(mp4Only) + " applies to .mp4 only: " + std::string(format->why));
      }
    }
    if (app.count("--scale") > 0 && *filter != Filter::nearest && !format->sizeCanChange) {
      return fail("--scale " + scale + " applies to the window and .mp4 only: " + std::string(format->why));
    }
    recording.filter = format->sizeCanChange ? *filter : Filter::nearest;
    if (app.count("--record-size") > 0) {
      const auto size = ParseFrameSize(recordSize);
      if (!size) {
        return fail("--record-size: '" + recordSize + "' is neither WxH with even sizes from 2 to 8192 nor one of " +
                    "720p, 1080p, 1440p, 2160p, 4k");
      }
      if (!FitsH264(*size)) {
        return fail("--record-size: " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                    " is larger than H.264 encodes (139,264 macroblocks of 16 x 16, e.g. 8192x4320)");
      }
      recording.size = *size;
    }
    if (app.count("--record-rate") > 0) {
      if (recordRate != "60" && recordRate != "50") return fail("--record-rate: '" + recordRate + "' is neither 60 nor 50");
      recording.rate = FrameRate{recordRate == "60" ? 60u : 50u, 1};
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
