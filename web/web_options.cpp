// The web programs' settings, checked by the command line's rules before anything of the show runs.
#include "web/web_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "host/command_line/option_tokens.h"
#include "host/command_line/option_values.h"
#include "host/quoted.h"

namespace web {

namespace {

using host::command_line::Option;

constexpr std::array pageOptions = {Option::Time, Option::Speed, Option::FreeMemory, Option::From,
                                    Option::Loop,   Option::Scale, Option::Stats, Option::Hashes};

constexpr std::array nodeOptions = {Option::Time, Option::Speed, Option::Hashes};

// The page's --renderer=auto|gpu|cpu, in the words the command line has for a choice; the window's
// option of the same name and values is not in the page's table of options.
constexpr std::string_view rendererName = "--renderer";
constexpr std::array<std::pair<std::string_view, Renderer>, 3> renderers = {
    {{"auto", Renderer::automatic}, {"gpu", Renderer::gpu}, {"cpu", Renderer::cpu}}};

// `arguments` without the --renderer words, their value in `renderer`; or what is wrong.
std::optional<std::string> TakeRenderer(std::span<const std::string_view> arguments,
                                        std::vector<std::string_view>& rest, Renderer& renderer) {
  bool given = false;
  for (const std::string_view word : arguments) {
    // Without an '=' find gives npos and substr keeps the whole word, so a bare --renderer is
    // caught here too. The name must match in full: --rendererx=gpu goes on to `rest`.
    const std::string_view name = word.substr(0, word.find('='));
    if (name != rendererName) {
      rest.push_back(word);
      continue;
    }
    // A repeat is refused even when it gives the same value again.
    if (given) return "option '--renderer' is given more than once";
    given = true;
    // The + 1 steps over the '='. A bare --renderer and --renderer= both give an empty value,
    // which the table lacks, so both are refused below.
    const std::string_view value = name.size() < word.size() ? word.substr(name.size() + 1) : std::string_view{};
    const auto found = std::find_if(renderers.begin(), renderers.end(), [value](const auto& r) { return r.first == value; });
    if (found == renderers.end()) return "--renderer: " + host::Quoted(value) + " is none of auto, gpu or cpu";
    renderer = found->second;
  }
  return std::nullopt;
}

}  // namespace

// Works in stages, each returning at its first error: --renderer is taken out, the other words are
// split into options, then the values are read into `options`. An error comes back with no options
// at all.
WebParse ParseArguments(std::span<const std::string_view> arguments, Surface surface) {
  namespace command_line = host::command_line;
  // The two arrays differ in length and so in type; the span named in the first branch gives the
  // conditional one type for both.
  const std::span<const Option> accepted = surface == Surface::Page ? std::span<const Option>(pageOptions) : nodeOptions;
  WebOptions options;
  std::vector<std::string_view> rest;
  if (surface == Surface::Page) {
    if (const std::optional<std::string> why = TakeRenderer(arguments, rest, options.renderer)) return WebParse{std::nullopt, *why};
  } else {
    // A --renderer word stays in here, so Tokenize meets it with a list of options that lacks it.
    rest.assign(arguments.begin(), arguments.end());
  }
  const command_line::Parsed<command_line::GivenOptions> given = command_line::Tokenize(rest, accepted);
  if (!given) return WebParse{std::nullopt, given.Why()};
  const auto fileName = [](std::string_view text) { return command_line::ParseName(text, command_line::Value::File); };
  // The braced list is evaluated in full, left to right, before the loop looks at any result. So a
  // bad value does not keep the later ones from being read, and the problem reported is the first
  // in this list's order, not the address's: with a bad speed and a bad scale, the speed's.
  for (const command_line::Problem& problem :
       {command_line::ReadInto(*given, Option::Time, command_line::ParseTimeOfDay, options.machine.fixedTime),
        command_line::ReadInto(*given, Option::Speed, command_line::ParseSpeed, options.machine.frameTicks),
        command_line::ReadInto(*given, Option::FreeMemory, command_line::ParseBytes, options.machine.freeMemory),
        command_line::ReadInto(*given, Option::Scale, command_line::ParseScale, options.scale),
        // After --speed: a chapter's name is refused at another speed.
        command_line::ReadInto(*given, Option::From,
                               [&options](std::string_view text) {
                                 // `options` is captured by reference, so this sees the ticks that
                                 // the --speed entry above has just stored, or their default.
                                 return command_line::ParseFrom(text, options.machine.frameTicks);
                               },
                               options.from),
        command_line::ReadInto(*given, Option::Hashes, fileName, options.hashes)}) {
    if (problem) return WebParse{std::nullopt, *problem};
  }
  options.loop = given->Has(Option::Loop);
  options.stats = given->Has(Option::Stats);
  return WebParse{options, {}};
}

// Builds one command-line word from a setting and judges nothing: scale and crt give --scale=crt,
// and an unknown name becomes a word all the same, for ParseArguments to deal with.
std::string PageArgument(std::string_view name, std::string_view value) {
  const std::string word = "--" + std::string(name);
  if (word == host::command_line::NameOf(Option::Hashes) && value.empty()) return word + "=-";
  const host::command_line::OptionDescription* option = host::command_line::FindOption(word);
  // Only an option that takes no value loses its '=': loop with nothing gives --loop, while loop
  // with 1 gives --loop=1, so the unwanted value stays visible to the parser. A setting that needs
  // a value keeps the '=' when it is empty, as in --speed=.
  if (option != nullptr && option->value == host::command_line::Value::None && value.empty()) return word;
  return word + "=" + std::string(value);
}

}  // namespace web
