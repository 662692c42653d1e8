// The web programs' settings, checked by the command line's rules before anything of the show runs.
#include "web/web_options.h"

#include <array>

#include "host/command_line/option_tokens.h"
#include "host/command_line/option_values.h"

namespace web {

namespace {

using host::command_line::Option;

constexpr std::array pageOptions = {Option::Time, Option::Speed, Option::FreeMemory, Option::From,
                                    Option::Loop,   Option::Scale, Option::Hashes};
constexpr std::array nodeOptions = {Option::Time, Option::Speed, Option::Hashes};

}  // namespace

WebParse ParseArguments(std::span<const std::string_view> arguments, Surface surface) {
  namespace command_line = host::command_line;
  const std::span<const Option> accepted = surface == Surface::Page ? std::span<const Option>(pageOptions) : nodeOptions;
  const command_line::Parsed<command_line::GivenOptions> given = command_line::Tokenize(arguments, accepted);
  if (!given) return WebParse{std::nullopt, given.Why()};
  WebOptions options;
  const auto fileName = [](std::string_view text) { return command_line::ParseName(text, command_line::Value::File); };
  for (const command_line::Problem& problem :
       {command_line::ReadInto(*given, Option::Time, command_line::ParseTimeOfDay, options.machine.fixedTime),
        command_line::ReadInto(*given, Option::Speed, command_line::ParseSpeed, options.machine.frameTicks),
        command_line::ReadInto(*given, Option::FreeMemory, command_line::ParseBytes, options.machine.freeMemory),
        command_line::ReadInto(*given, Option::Scale, command_line::ParseScale, options.scale),
        // After --speed: a chapter's name is refused at another speed.
        command_line::ReadInto(*given, Option::From,
                               [&options](std::string_view text) {
                                 return command_line::ParseFrom(text, options.machine.frameTicks);
                               },
                               options.from),
        command_line::ReadInto(*given, Option::Hashes, fileName, options.hashes)}) {
    if (problem) return WebParse{std::nullopt, *problem};
  }
  options.loop = given->Has(Option::Loop);
  return WebParse{options, {}};
}

std::string PageArgument(std::string_view name, std::string_view value) {
  const std::string word = "--" + std::string(name);
  if (word == host::command_line::NameOf(Option::Hashes) && value.empty()) return word + "=-";
  const host::command_line::OptionDescription* option = host::command_line::FindOption(word);
  if (option != nullptr && option->value == host::command_line::Value::None && value.empty()) return word;
  return word + "=" + std::string(value);
}

}  // namespace web
