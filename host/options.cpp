// The command line: the machine's settings, checked before anything of the show runs. The
// options are declared from their one description (command_line/option_table.cpp); each group
// of settings is then read and checked by a function of its own, and the rules between options
// last.
#include "host/options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "host/command_line/help_text.h"
#include "host/command_line/option_table.h"
#include "host/host_error.h"
#include "host/option_values.h"

namespace host {

namespace {

using command_line::OptionDescription;
using command_line::Value;

// Every option given, by name ("--time"), with its value (empty for a flag).
using Given = std::map<std::string, std::string, std::less<>>;
// What is wrong with the command line, in one line, or nothing.
using Problem = std::optional<std::string>;

bool Has(const Given& given, std::string_view name) { return given.contains(name); }
const std::string& ValueOf(const Given& given, std::string_view name) { return given.find(name)->second; }

// What the help promises and CLI11 alone would let pass: each option is given once, a flag takes
// no value ("--headless=false"), and a long option's name with one dash ("-headless", which CLI11
// would read as -h and more) is no option. The first such misuse, described, or none.
Problem OptionMisuse(int argc, char** argv) {
  std::map<std::string, int> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const bool twoDashes = argument.starts_with("--");
    const bool oneDash = !twoDashes && argument.size() > 2 && argument[0] == '-';
    if (!twoDashes && !oneDash) continue;
    const std::string_view word = argument.substr(twoDashes ? 2 : 1);
    const std::string name = "--" + std::string(word.substr(0, word.find('=')));
    const OptionDescription* option = command_line::FindOption(name);
    if (option == nullptr) continue;  // CLI11 names what it does not know
    if (oneDash) return "-" + std::string(word) + " is not an option; did you mean --" + std::string(word) + "?";
    if (++given[name] > 1) return name + " is given more than once";
    if (option->value == Value::None && word.find('=') != std::string_view::npos) {
      return name + " is a flag and takes no value";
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

// Every option of the description, each value into `values` under the option's name.
void Declare(CLI::App& app, std::map<std::string, std::string, std::less<>>& values) {
  app.set_version_flag("--version", std::string("intro ") + INTRO_VERSION +
                                        "\nCopyright (C) 2026 the intro authors.\nLicense MIT <https://opensource.org/license/mit>.");
  for (const OptionDescription& option : command_line::Options()) {
    if (option.name == "--help" || option.name == "--version") continue;  // CLI11's own
    const std::string name(option.name);
    CLI::Option* declared = option.value == Value::None
                                ? app.add_flag(name)->description(std::string(option.help))
                                : app.add_option(name, values[name], std::string(option.help))->type_name(std::string(option.valueName));
    const auto section = std::ranges::find(command_line::Sections(), option.section, &command_line::SectionDescription::section);
    declared->group(std::string(section->title));
  }
}

Given GivenOptions(const CLI::App& app, const std::map<std::string, std::string, std::less<>>& values) {
  Given given;
  for (const OptionDescription& option : command_line::Options()) {
    const std::string name(option.name);
    if (option.name == "--help" || option.name == "--version" || app.count(name) == 0) continue;
    const auto value = values.find(name);
    given.emplace(name, value == values.end() ? std::string() : value->second);
  }
  return given;
}

// A choice is one of its words; an empty one is none of them.
Problem CheckChoices(const Given& given, Options&) {
  for (const auto& [name, value] : given) {
    const OptionDescription& option = *command_line::FindOption(name);
    if (option.value != Value::Choice) continue;
    const std::vector<std::string_view> choices = command_line::Choices(option);
    if (std::ranges::find(choices, value) != choices.end()) continue;
    std::string list;
    for (const std::string_view choice : choices) list += (list.empty() ? "" : ", ") + std::string(choice);
    return name + ": '" + value + "' is none of " + list;
  }
  return std::nullopt;
}

// An option given with an empty value ("--time=") is as malformed as any other value.
Problem ReadMachine(const Given& given, Options& options) {
  if (Has(given, "--time")) {
    const std::string& time = ValueOf(given, "--time");
    options.machine.fixedTime = ParseTimeOfDay(time);
    if (!options.machine.fixedTime) return "--time: '" + time + "' is not a time of day HH:MM:SS.hh";
  }
  if (Has(given, "--speed")) {
    const std::string& speed = ValueOf(given, "--speed");
    const auto frameTicks = ParseSpeed(speed);
    if (!frameTicks) return "--speed: '" + speed + "' is neither a number of frames a second of at least 1 nor max";
    options.machine.frameTicks = *frameTicks;
  }
  if (Has(given, "--free-memory")) {
    const std::string& freeMemory = ValueOf(given, "--free-memory");
    const auto bytes = ParseBytes(freeMemory);
    if (!bytes) return "--free-memory: '" + freeMemory + "' is not a number of bytes from 0 to 4294967296";
    options.machine.freeMemory = *bytes;
  }
  options.realtime = Has(given, "--realtime");
  return std::nullopt;
}

// At most one front end is forced; the terminal's and the window's settings.
Problem ReadFrontEnd(const Given& given, Options& options) {
  constexpr std::pair<std::string_view, FrontEndChoice> forcing[] = {
      {"--headless", FrontEndChoice::Headless}, {"--window", FrontEndChoice::Window}, {"--terminal", FrontEndChoice::Terminal}};
  std::string_view forcedBy;
  for (const auto& [name, choice] : forcing) {
    if (!Has(given, name)) continue;
    if (!forcedBy.empty()) return std::string(forcedBy) + " and " + std::string(name) + " do not go together: the show goes to one";
    forcedBy = name;
    options.frontEnd = choice;
  }
  if (Has(given, "--colors")) {
    const std::string& colours = ValueOf(given, "--colors");
    options.terminalColours = colours == "256" ? terminal::ColourDepth::Palette256
                              : colours == "16" ? terminal::ColourDepth::Palette16
                                                : terminal::ColourDepth::Direct;
  }
  if (Has(given, "--terminal-graphics")) {
    const std::string& graphics = ValueOf(given, "--terminal-graphics");
    if (graphics == "sixel") options.terminalGraphics = terminal::TerminalGraphics::sixel;
    if (graphics == "kitty") options.terminalGraphics = terminal::TerminalGraphics::kitty;
    if (graphics == "blocks") options.terminalGraphics = terminal::TerminalGraphics::blocks;
  }
  if (Has(given, "--aspect") && ValueOf(given, "--aspect") == "square") options.window.aspect = PixelAspect::Square;
  options.window.fullscreen = Has(given, "--fullscreen");
  options.window.exitAtEnd = Has(given, "--exit-at-end");
  options.stats = Has(given, "--stats");
  if (Has(given, "--screenshot-dir")) {
    if (ValueOf(given, "--screenshot-dir").empty()) return "--screenshot-dir: the folder name is empty";
    options.window.screenshotDirectory = ValueOf(given, "--screenshot-dir");
  }
  return std::nullopt;
}

// --frames and --hashes, what --force replaces, and the scale every picture is drawn in.
Problem ReadFramesAndScale(const Given& given, Options& options) {
  if (Has(given, "--frames")) {
    if (ValueOf(given, "--frames").empty()) return "--frames: the directory name is empty";
    options.frames = ValueOf(given, "--frames");
  }
  const bool force = Has(given, "--force");
  if (Has(given, "--hashes")) {
    if (ValueOf(given, "--hashes").empty()) return "--hashes: the file name is empty";
    options.hashes = ValueOf(given, "--hashes");
    options.replaceHashes = force;
  }
  if (force && !Has(given, "--record") && !Has(given, "--frames") && !Has(given, "--picture") && !Has(given, "--hashes")) {
    return "--force needs --record FILE, --frames DIR, --picture FILE or --hashes FILE";
  }
  options.replaceFrames = force && options.frames;
  if (Has(given, "--scale")) {
    const std::optional<Scale> scale = ScaleNamed(ValueOf(given, "--scale"));
    if (!scale) return "--scale: '" + ValueOf(given, "--scale") + "' is none of nearest, sharp, crt";
    options.window.scale = *scale;
    // Sixel and kitty pictures keep the VGA's own indices unless a scale is asked for by name.
    options.terminalScale = *scale;
  }
  return std::nullopt;
}

// Options that only mean something with `owner` given.
Problem NeedsOwner(const Given& given, std::string_view owner, std::string_view ownerValue,
                   std::initializer_list<std::string_view> dependents) {
  if (Has(given, owner)) return std::nullopt;
  for (const std::string_view dependent : dependents) {
    if (Has(given, dependent)) return std::string(dependent) + " needs " + std::string(owner) + " " + std::string(ownerValue);
  }
  return std::nullopt;
}

Problem ReadPicture(const Given& given, Options& options) {
  if (const Problem problem = NeedsOwner(given, "--picture", "FILE", {"--at", "--picture-size"})) return problem;
  if (!Has(given, "--picture")) return std::nullopt;
  const std::string& picture = ValueOf(given, "--picture");
  if (picture.empty()) return "--picture: the file name is empty";
  if (Has(given, "--record")) return "--picture ends the show at its moment; --record does not go with it";
  if (Has(given, "--from")) return "--picture shows the moment --at names; --from does not go with it";
  Options::Picture capture{picture, 0, {1600, 1200}, options.window.scale, Has(given, "--force")};
  if (Has(given, "--at")) {
    const auto moment = ParseSeconds(ValueOf(given, "--at"));
    if (!moment) return "--at: '" + ValueOf(given, "--at") + "' is not a number of seconds from 0 to 86400";
    capture.moment = *moment;
  }
  if (Has(given, "--picture-size")) {
    const auto size = ParsePictureSize(ValueOf(given, "--picture-size"));
    if (!size) return "--picture-size: '" + ValueOf(given, "--picture-size") + "' is not WxH with sizes from 1 to 8192";
    capture.size = *size;
  }
  options.picture = capture;
  return std::nullopt;
}

// The recording's size, rate and scale, which only an .mp4 can change.
Problem ReadRecordingPicture(const Given& given, const VideoFormat& format, RecordOptions& recording) {
  for (const auto* mp4Only : {"--record-size", "--record-rate"}) {
    if (Has(given, mp4Only) && !format.sizeCanChange) {
      return std::string(mp4Only) + " applies to .mp4 only: " + std::string(format.why);
    }
  }
  const Scale scale = Has(given, "--scale") ? *ScaleNamed(ValueOf(given, "--scale")) : Scale::sharp;
  if (Has(given, "--scale") && scale != Scale::nearest && !format.sizeCanChange) {
    return "--scale " + ValueOf(given, "--scale") + " applies to the window and .mp4 only: " + std::string(format.why);
  }
  recording.scale = format.sizeCanChange ? scale : Scale::nearest;
  if (Has(given, "--record-size")) {
    const std::string& text = ValueOf(given, "--record-size");
    const auto size = ParseFrameSize(text);
    if (!size) return "--record-size: '" + text + "' is neither WxH with even sizes from 2 to 8192 nor one of 720p, 1080p, 1440p, 2160p, 4k";
    if (!FitsH264(*size)) {
      return "--record-size: " + std::to_string(size->width) + "x" + std::to_string(size->height) +
             " is larger than H.264 encodes (139,264 macroblocks of 16 x 16, e.g. 8192x4320)";
    }
    recording.size = *size;
  }
  if (Has(given, "--record-rate")) recording.rate = FrameRate{ValueOf(given, "--record-rate") == "60" ? 60u : 50u, 1};
  return std::nullopt;
}

// --from, --to and --tail.
Problem ReadRecordingSpan(const Given& given, RecordingSpan& span) {
  std::optional<machine::Tick> tailTicks, fromTicks, toTicks;
  const std::tuple<const char*, std::optional<machine::Tick>*> moments[] = {
      {"--tail", &tailTicks}, {"--from", &fromTicks}, {"--to", &toTicks}};
  for (const auto& [name, ticks] : moments) {
    if (!Has(given, name)) continue;
    *ticks = ParseSeconds(ValueOf(given, name));
    if (!*ticks) return std::string(name) + ": '" + ValueOf(given, name) + "' is not a number of seconds from 0 to 86400";
  }
  span = RecordingSpan{fromTicks.value_or(0), toTicks, tailTicks.value_or(defaultTail)};
  if (span.to && *span.to <= span.from) return "--to must come after --from";
  return std::nullopt;
}

Problem ReadRecording(const Given& given, Options& options) {
  if (const Problem problem = NeedsOwner(given, "--record", "FILE", {"--record-size", "--record-rate", "--tail", "--to"})) {
    return problem;
  }
  if (!Has(given, "--record")) return std::nullopt;
  const std::string& record = ValueOf(given, "--record");
  const std::optional<VideoFormat> format = FormatForPath(record);
  if (!format) {
    return "--record: '" + record + "' has an extension this program cannot record; use one of " + SupportedExtensions();
  }
  RecordOptions recording{record, *format, format->defaultSize, RecordingSpan{}, Has(given, "--force"), Scale::nearest, std::nullopt};
  if (const Problem problem = ReadRecordingPicture(given, *format, recording)) return problem;
  if (const Problem problem = ReadRecordingSpan(given, recording.span)) return problem;
  if (options.realtime) return "--record runs at full speed; --realtime does not go with it";
  options.record = recording;
  return std::nullopt;
}

// Where the show starts (--from, a recording's own start otherwise), --loop and the monitor.
Problem ReadPlayer(const Given& given, Options& options) {
  if (Has(given, "--from") && !Has(given, "--record")) {
    if (Has(given, "--frames")) return "--from does not go with --frames, which writes every frame";
    options.from = ParseSeconds(ValueOf(given, "--from"));
    if (!options.from) return "--from: '" + ValueOf(given, "--from") + "' is not a number of seconds from 0 to 86400";
  }
  options.loop = Has(given, "--loop");
  if (options.loop && (Has(given, "--record") || Has(given, "--frames") || Has(given, "--picture"))) {
    return "--loop runs the show again and again: it does not go with --record, --frames or --picture";
  }
  if (Has(given, "--display")) {
    const std::string& display = ValueOf(given, "--display");
    int monitor = -1;
    const auto [end, error] = std::from_chars(display.data(), display.data() + display.size(), monitor);
    if (display.empty() || error != std::errc() || end != display.data() + display.size() || monitor < 0) {
      return "--display: '" + display + "' is not a monitor's number, 0 the first";
    }
    options.window.display = monitor;
  }
  return std::nullopt;
}

std::string_view FrontEndName(FrontEndChoice frontEnd) {
  switch (frontEnd) {
    case FrontEndChoice::Window: return "the window";
    case FrontEndChoice::Terminal: return "the terminal";
    case FrontEndChoice::Headless: return "a headless run";
    case FrontEndChoice::Automatic: break;
  }
  return "any front end";
}

// An option of one front end goes with that front end alone. When the program is left to
// choose, a capture shows nothing and the others wait for the choice (and a note).
Problem CheckFrontEndOptions(const Given& given, Options& options) {
  const std::string_view capture = options.record   ? "--record"
                                   : options.frames ? "--frames"
                                   : options.picture ? "--picture"
                                   : options.hashes  ? "--hashes"
                                                     : "";
  std::string_view forcedBy;
  for (const std::string_view name : {"--headless", "--window", "--terminal"}) {
    if (Has(given, name)) forcedBy = name;
  }
  for (const auto& [name, value] : given) {
    const OptionDescription& option = *command_line::FindOption(name);
    if (option.frontEnd == FrontEndChoice::Automatic) continue;
    if (forcedBy.empty() && capture.empty()) {
      options.frontEndOptions.push_back(FrontEndOption{option.name, option.frontEnd});
      continue;
    }
    const FrontEndChoice used = forcedBy.empty() ? FrontEndChoice::Headless : options.frontEnd;
    if (used == option.frontEnd) continue;
    const std::string by = forcedBy.empty() ? std::string(capture) + " without --window or --terminal" : std::string(forcedBy);
    return name + " is for " + std::string(FrontEndName(option.frontEnd)) + ", which " + by + " does not use";
  }
  return std::nullopt;
}

// Every setting from the options given, checked: the options, or the first problem.
Problem ReadSettings(const Given& given, Options& options) {
  for (const auto read :
       {CheckChoices, ReadMachine, ReadFrontEnd, ReadFramesAndScale, ReadPicture, ReadPlayer, ReadRecording,
        CheckFrontEndOptions}) {
    if (Problem problem = read(given, options)) return problem;
  }
  // A recording keeps the terminal for its progress bar and takes Ctrl-C to stop it: the
  // console's text and Ctrl-Break go to the show only when nothing is recorded.
  options.mirrorConsoleToTerminal = !options.record;
  options.breakOnInterruptSignal = !options.record;
  return std::nullopt;
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  auto fail = [](const std::string& message) {
    std::cerr << "intro: " << message << " (see intro --help)\n";
    return ParseResult{std::nullopt, host::usageExitCode};
  };
  if (const Problem misuse = OptionMisuse(argc, argv)) return fail(*misuse);

  CLI::App app{std::string(command_line::programSummary), "intro"};
  std::map<std::string, std::string, std::less<>> values;
  Declare(app, values);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return PrintOnStandardOutput(command_line::HelpText(), "the help");
  } catch (const CLI::CallForVersion&) {
    return PrintOnStandardOutput(app.version() + '\n', "the version");
  } catch (const CLI::ParseError& error) {
    return fail(error.what());
  }

  Options options;
  if (const Problem problem = ReadSettings(GivenOptions(app, values), options)) return fail(*problem);
  return ParseResult{options, 0};
}

}  // namespace host
