// The command line: the machine's settings, checked before anything of the show runs. The words
// become options given by the one tokenizer (option_tokens.h), over the one description
// (option_table.cpp); each group of settings is then read and checked by a function of its own,
// and the rules between options last.
#include "host/command_line/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "host/command_line/help_text.h"
#include "host/command_line/option_table.h"
#include "host/command_line/option_tokens.h"
#include "host/command_line/option_values.h"
#include "host/command_line/settings_file.h"
#include "host/player/chapters.h"
#include "host/quoted.h"
#include "host/host_error.h"
#include "host/posix/write_all.h"
#include "host/program_name.h"

namespace host {

namespace {

using command_line::GivenOptions;
using command_line::Option;
using command_line::OptionDescription;
using command_line::Problem;
using command_line::ReadInto;
using command_line::Value;

std::string Name(Option option) { return std::string(command_line::NameOf(option)); }

// "--record FILE": an option as it is used.
std::string Usage(Option option) {
  const OptionDescription& description = command_line::Describe(option);
  return Name(option) + " " + std::string(description.valueName);
}

// The help or the version on standard output, which may be a full disk or a closed pipe: as GNU
// tools do, a failed write is an error with a message, not a success.
int PrintOnStandardOutput(std::string_view text, std::string_view what) {
  const posix::Written written = posix::WriteAll(STDOUT_FILENO, text, posix::WhenFull::Wait);
  if (written.error == 0) return 0;
  std::cerr << programName << ": cannot write " << what << " to standard output: " << std::strerror(written.error) << '\n';
  return hostFailureExitCode;
}

std::string VersionText() {
  const std::string name(programName);
  return name + " " + INTRO_VERSION + "\nCopyright (C) 2026 the " + name +
         " authors.\nLicense MIT <https://opensource.org/license/mit>.\n";
}

// --from's value, seconds or a chapter, at the processor's speed given.
auto FromAt(machine::Tick frameTicks) {
  return [frameTicks](std::string_view text) { return command_line::ParseFrom(text, frameTicks); };
}

// "0:00.00 cloud" and on, a line a chapter, at the moments a whole recording has them.
std::string ChaptersText() {
  std::string text;
  for (std::size_t i = 0; i < ShowChapters().size(); ++i) {
    text += ChapterTime(ChapterMoment(i)) + " " + std::string(ShowChapters()[i].name) + "\n";
  }
  return text;
}

// A file's or a folder's name: not empty.
auto PathName(Value kind) {
  return [kind](std::string_view text) { return command_line::ParseName(text, kind); };
}

// A choice's word as what it means, `meanings` in the order of the value name's words.
template <typename T, std::size_t count>
auto Choice(Option option, const std::array<T, count>& meanings) {
  return [option, meanings](std::string_view text) { return command_line::ParseChoice(option, text, meanings); };
}

Problem ReadMachine(const GivenOptions& given, Options& options) {
  if (Problem problem = ReadInto(given, Option::Time, command_line::ParseTimeOfDay, options.machine.fixedTime)) return problem;
  if (Problem problem = ReadInto(given, Option::Speed, command_line::ParseSpeed, options.machine.frameTicks)) return problem;
  if (Problem problem = ReadInto(given, Option::FreeMemory, command_line::ParseBytes, options.machine.freeMemory)) return problem;
  options.realtime = given.Has(Option::Realtime);
  return std::nullopt;
}

// At most one front end is forced; the terminal's and the window's settings.
Problem ReadFrontEnd(const GivenOptions& given, Options& options) {
  constexpr std::pair<Option, FrontEndChoice> forcing[] = {
      {Option::Headless, FrontEndChoice::Headless}, {Option::Window, FrontEndChoice::Window}, {Option::Terminal, FrontEndChoice::Terminal}};
  std::optional<Option> forcedBy;
  for (const auto& [option, choice] : forcing) {
    if (!given.Has(option)) continue;
    if (forcedBy) return Name(*forcedBy) + " and " + Name(option) + " do not go together: the show goes to one";
    forcedBy = option;
    options.frontEnd = choice;
  }
  using terminal::ColourDepth;
  using terminal::TerminalGraphics;
  constexpr std::array depths = {ColourDepth::Direct, ColourDepth::Palette256, ColourDepth::Palette16};  // 24bit|256|16
  constexpr std::array graphics = {TerminalGraphics::automatic, TerminalGraphics::sixel, TerminalGraphics::kitty,
                                   TerminalGraphics::blocks};  // auto|sixel|kitty|blocks
  constexpr std::array aspects = {PixelAspect::Monitor, PixelAspect::Square};  // 4:3|square
  constexpr std::array renderers = {Renderer::automatic, Renderer::gpu, Renderer::cpu};  // auto|gpu|cpu
  for (const Problem& problem : {ReadInto(given, Option::Colors, Choice(Option::Colors, depths), options.terminalColours),
                                 ReadInto(given, Option::TerminalGraphics, Choice(Option::TerminalGraphics, graphics),
                                          options.terminalGraphics),
                                 ReadInto(given, Option::Aspect, Choice(Option::Aspect, aspects), options.window.aspect),
                                 ReadInto(given, Option::Renderer, Choice(Option::Renderer, renderers),
                                          options.window.renderer),
                                 ReadInto(given, Option::ScreenshotDir, PathName(Value::Folder), options.window.screenshotDirectory)}) {
    if (problem) return problem;
  }
  options.window.fullscreen = given.Has(Option::Fullscreen);
  options.window.exitAtEnd = given.Has(Option::ExitAtEnd);
  options.stats = given.Has(Option::Stats);
  return std::nullopt;
}

// --frames and --hashes, what --force replaces, and the scale every picture is drawn in.
Problem ReadFramesAndScale(const GivenOptions& given, Options& options) {
  if (Problem problem = ReadInto(given, Option::Frames, PathName(Value::Folder), options.frames)) return problem;
  if (Problem problem = ReadInto(given, Option::Hashes, PathName(Value::File), options.hashes)) return problem;
  const bool force = given.Has(Option::Force);
  options.replaceHashes = force && options.hashes;
  if (force && !given.Has(Option::Record) && !given.Has(Option::Frames) && !given.Has(Option::Picture) &&
      !given.Has(Option::Hashes)) {
    return Name(Option::Force) + " needs " + Usage(Option::Record) + ", " + Usage(Option::Frames) + ", " +
           Usage(Option::Picture) + " or " + Usage(Option::Hashes);
  }
  options.replaceFrames = force && options.frames;
  if (Problem problem = ReadInto(given, Option::Scale, command_line::ParseScale, options.window.scale)) return problem;
  // Sixel and kitty pictures keep the VGA's own indices unless a scale is asked for by name.
  if (given.Has(Option::Scale)) options.terminalScale = options.window.scale;
  return std::nullopt;
}

// Options that only mean something with `owner` given.
Problem NeedsOwner(const GivenOptions& given, Option owner, std::initializer_list<Option> dependents) {
  if (given.Has(owner)) return std::nullopt;
  for (const Option dependent : dependents) {
    if (given.Has(dependent)) return Name(dependent) + " needs " + Usage(owner);
  }
  return std::nullopt;
}

Problem ReadPicture(const GivenOptions& given, Options& options) {
  if (const Problem problem = NeedsOwner(given, Option::Picture, {Option::At, Option::PictureSize})) return problem;
  if (!given.Has(Option::Picture)) return std::nullopt;
  Options::Picture capture{{}, 0, {1600, 1200}, options.window.scale, given.Has(Option::Force)};
  if (Problem problem = ReadInto(given, Option::Picture, PathName(Value::File), capture.path)) return problem;
  if (given.Has(Option::Record)) return "--picture ends the show at its moment; --record does not go with it";
  if (given.Has(Option::From)) return "--picture shows the moment --at names; --from does not go with it";
  if (Problem problem = ReadInto(given, Option::At, command_line::ParseSeconds, capture.moment)) return problem;
  if (Problem problem = ReadInto(given, Option::PictureSize, command_line::ParsePictureSize, capture.size)) return problem;
  options.picture = capture;
  return std::nullopt;
}

// The recording's size, rate and scale, which only an .mp4 can change.
Problem ReadRecordingPicture(const GivenOptions& given, const VideoFormat& format, RecordOptions& recording) {
  for (const Option mp4Only : {Option::RecordSize, Option::RecordRate}) {
    if (given.Has(mp4Only) && !format.sizeCanChange) return Name(mp4Only) + " applies to .mp4 only: " + std::string(format.why);
  }
  Scale scale = Scale::sharp;
  if (Problem problem = ReadInto(given, Option::Scale, command_line::ParseScale, scale)) return problem;
  // The file's scale is for the pictures that can take it.
  if (given.Has(Option::Scale) && !given.FromSettingsFile(Option::Scale) && scale != Scale::nearest && !format.sizeCanChange) {
    return "--scale " + given.ValueOf(Option::Scale) + " applies to the window and .mp4 only: " + std::string(format.why);
  }
  recording.scale = format.sizeCanChange ? scale : Scale::nearest;
  if (Problem problem = ReadInto(given, Option::RecordSize, command_line::ParseFrameSize, recording.size)) return problem;
  if (given.Has(Option::RecordSize) && !FitsH264(recording.size)) {
    return "--record-size: " + std::to_string(recording.size.width) + "x" + std::to_string(recording.size.height) +
           " is larger than H.264 encodes (139,264 macroblocks of 16 x 16, e.g. 8192x4320)";
  }
  constexpr std::array rates = {FrameRate{60, 1}, FrameRate{50, 1}};  // 60|50
  return ReadInto(given, Option::RecordRate, Choice(Option::RecordRate, rates), recording.rate);
}

// --from (at `frameTicks`), --to and --tail.
Problem ReadRecordingSpan(const GivenOptions& given, machine::Tick frameTicks, RecordingSpan& span) {
  std::optional<machine::Tick> tail, from, to;
  for (const auto& [option, ticks] : {std::pair{Option::Tail, &tail}, std::pair{Option::To, &to}}) {
    if (Problem problem = ReadInto(given, option, command_line::ParseSeconds, *ticks)) return problem;
  }
  if (Problem problem = ReadInto(given, Option::From, FromAt(frameTicks), from)) return problem;
  span = RecordingSpan{from.value_or(0), to, tail.value_or(defaultTail)};
  if (span.to && *span.to <= span.from) return "--to must come after --from";
  return std::nullopt;
}

Problem ReadRecording(const GivenOptions& given, Options& options) {
  if (const Problem problem =
          NeedsOwner(given, Option::Record, {Option::RecordSize, Option::RecordRate, Option::Tail, Option::To})) {
    return problem;
  }
  if (!given.Has(Option::Record)) return std::nullopt;
  std::string record;
  if (Problem problem = ReadInto(given, Option::Record, PathName(Value::File), record)) return problem;
  const std::optional<VideoFormat> format = FormatForPath(record);
  if (!format) {
    return "--record: " + Quoted(record) + " has an extension this program cannot record; use one of " +
           SupportedExtensions();
  }
  RecordOptions recording{record, *format, format->defaultSize, RecordingSpan{}, given.Has(Option::Force), Scale::nearest,
                          std::nullopt};
  if (const Problem problem = ReadRecordingPicture(given, *format, recording)) return problem;
  if (const Problem problem = ReadRecordingSpan(given, options.machine.frameTicks, recording.span)) return problem;
  if (options.realtime) return "--record runs at full speed; --realtime does not go with it";
  options.record = recording;
  return std::nullopt;
}

// Where the show starts (--from, a recording's own start otherwise), --loop and the monitor.
Problem ReadPlayer(const GivenOptions& given, Options& options) {
  if (given.Has(Option::From) && !given.Has(Option::Record)) {
    if (given.Has(Option::Frames)) return "--from does not go with --frames, which writes every frame";
    if (Problem problem = ReadInto(given, Option::From, FromAt(options.machine.frameTicks), options.from)) return problem;
  }
  options.loop = given.Has(Option::Loop);
  if (options.loop && (given.Has(Option::Record) || given.Has(Option::Frames) || given.Has(Option::Picture))) {
    return "--loop runs the show again and again: it does not go with --record, --frames or --picture";
  }
  return ReadInto(given, Option::Display, command_line::ParseMonitor, options.window.display);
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
Problem CheckFrontEndOptions(const GivenOptions& given, Options& options) {
  using command_line::NameOf;
  const std::string_view capture = options.record    ? NameOf(Option::Record)
                                   : options.frames  ? NameOf(Option::Frames)
                                   : options.picture ? NameOf(Option::Picture)
                                   : options.hashes  ? NameOf(Option::Hashes)
                                                     : "";
  // The terminal draws on standard output: hash lines there would scroll its picture. (Left to
  // choose, a capture runs headless, so only --terminal brings the two together.)
  if (options.hashes == "-" && options.frontEnd == FrontEndChoice::Terminal) {
    return "--hashes - writes to standard output, where --terminal draws the show; give --hashes a file";
  }
  std::string_view forcedBy;
  for (const Option option : {Option::Headless, Option::Window, Option::Terminal}) {
    if (given.Has(option)) forcedBy = NameOf(option);
  }
  for (const OptionDescription& option : command_line::Options()) {
    if (!given.Has(option.id) || option.frontEnd == FrontEndChoice::Automatic) continue;
    // The file's settings of a front end wait for that front end, silently.
    if (given.FromSettingsFile(option.id)) continue;
    if (forcedBy.empty() && capture.empty()) {
      options.frontEndOptions.push_back(FrontEndOption{option.name, option.frontEnd});
      continue;
    }
    const FrontEndChoice used = forcedBy.empty() ? FrontEndChoice::Headless : options.frontEnd;
    if (used == option.frontEnd) continue;
    const std::string by = forcedBy.empty() ? std::string(capture) + " without --window or --terminal" : std::string(forcedBy);
    return std::string(option.name) + " is for " + std::string(FrontEndName(option.frontEnd)) + ", which " + by +
           " does not use";
  }
  return std::nullopt;
}

// A flag and its --no- form: the one turns off what the other turns on.
Problem CheckNegations(const GivenOptions& given, Options&) {
  for (const Option option : command_line::AllOptions()) {
    const std::optional<Option> negated = command_line::NegatedBy(option);
    if (negated && given.Has(option) && given.Has(*negated)) return Name(*negated) + " and " + Name(option) + " do not go together";
  }
  return std::nullopt;
}

// Every setting from the options given, checked: the options, or the first problem.
Problem ReadSettings(const GivenOptions& given, Options& options) {
  for (const auto read :
       {CheckNegations, ReadMachine, ReadFrontEnd, ReadFramesAndScale, ReadPicture, ReadPlayer, ReadRecording, CheckFrontEndOptions}) {
    if (Problem problem = read(given, options)) return problem;
  }
  // A recording keeps the terminal for its progress bar and takes Ctrl-C to stop it: the
  // console's text and Ctrl-Break go to the show only when nothing is recorded.
  options.mirrorConsoleToTerminal = !options.record;
  options.breakOnInterruptSignal = !options.record;
  return std::nullopt;
}

// One setting of the file, alone, through the command line's checks.
Problem CheckSetting(Option option, const std::string& value) {
  GivenOptions one;
  one.Add(option, value, command_line::Origin::SettingsFile);
  Options ignored;
  return ReadSettings(one, ignored);
}

// The settings of the file the command line names (--config), of the default file when it names
// none and it is there, or of none (--no-config).
command_line::Parsed<GivenOptions> SettingsFileOptions(const GivenOptions& commandLine,
                                                       const std::optional<std::filesystem::path>& defaultFile) {
  using command_line::Refusal;
  if (commandLine.Has(Option::NoConfig)) {
    if (commandLine.Has(Option::Config)) return Refusal{"--config and --no-config do not go together"};
    return GivenOptions{};
  }
  const bool named = commandLine.Has(Option::Config);
  std::filesystem::path path;
  if (named) {
    std::string name;
    if (Problem problem = ReadInto(commandLine, Option::Config, PathName(Value::File), name)) return Refusal{*problem};
    path = name;
  } else if (defaultFile) {
    path = *defaultFile;
  } else {
    return GivenOptions{};
  }
  const auto text = command_line::ReadSettingsFile(path, !named);
  if (!text) return Refusal{named ? "--config: " + text.Why() : text.Why()};
  if (!*text) return GivenOptions{};
  return command_line::ReadSettingsText(**text, path.string(), CheckSetting);
}

// The command line's options, and the file's where the command line gives neither the option nor
// its --no- form: a setting in both is not given twice.
GivenOptions WithSettingsFile(const GivenOptions& commandLine, const GivenOptions& file) {
  GivenOptions merged = commandLine;
  for (const Option option : command_line::AllOptions()) {
    if (!file.Has(option) || commandLine.Has(option)) continue;
    if (const std::optional<Option> negation = command_line::NegationOf(option); negation && commandLine.Has(*negation)) continue;
    merged.Add(option, file.ValueOf(option), command_line::Origin::SettingsFile);
  }
  return merged;
}

ParseResult Refused(std::string message) { return ParseResult{std::nullopt, usageExitCode, {}, {}, std::move(message)}; }

}  // namespace

ParseResult ReadCommandLine(std::span<const std::string_view> arguments,
                            const std::optional<std::filesystem::path>& defaultSettingsFile) {
  // --help or --version anywhere is what is asked for, whatever else is wrong.
  for (const std::string_view word : arguments) {
    if (word == "--") break;
    if (word == command_line::NameOf(Option::Help) || word == command_line::helpShortName) {
      return ParseResult{std::nullopt, 0, command_line::HelpText(), "the help", {}};
    }
    if (word == command_line::NameOf(Option::Version)) return ParseResult{std::nullopt, 0, VersionText(), "the version", {}};
    if (word == command_line::NameOf(Option::Chapters)) return ParseResult{std::nullopt, 0, ChaptersText(), "the chapters", {}};
  }
  const command_line::Parsed<GivenOptions> given = command_line::Tokenize(arguments, command_line::AllOptions());
  if (!given) return Refused(given.Why());
  const command_line::Parsed<GivenOptions> file = SettingsFileOptions(*given, defaultSettingsFile);
  if (!file) return Refused(file.Why());
  Options options;
  if (Problem problem = ReadSettings(WithSettingsFile(*given, *file), options)) return Refused(std::move(*problem));
  return ParseResult{std::move(options), 0, {}, {}, {}};
}

ParseResult ParseCommandLine(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  ParseResult result = ReadCommandLine(arguments, command_line::DefaultSettingsFile());
  if (!result.message.empty()) std::cerr << UsageErrorText(result.message);
  if (!result.output.empty()) {
    result.exitCode = PrintOnStandardOutput(result.output, result.outputName);
  }
  return result;
}

std::string UsageErrorText(std::string_view message) {
  const std::string name(programName);
  return name + ": " + Escaped(message) + "\nTry '" + name + " --help' for more information.\n";
}

}  // namespace host
