// The command line's words as options given: "--name value", "--name=value" (an empty value
// after the equals sign is an empty value), a flag alone, -h for --help. The one tokenizer for
// the program's arguments and for the web programs' (the page's address parameters become such
// words). It refuses, in GNU's words, what no option's check could word better: a name no option
// has (with the nearest one), a value missing or given to a flag, an option given twice, a word
// that is no option.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/option_table.h"
#include "host/command_line/option_values.h"

namespace host::command_line {

// Where an option was given: a setting of the file applies where it means something and is never
// an error for a run that has no use for it.
enum class Origin { CommandLine, SettingsFile };

// Each option given, at most once, with its value (empty for a flag) and where it was given.
class GivenOptions {
 public:
  bool Has(Option option) const { return values_[Index(option)].has_value(); }
  const std::string& ValueOf(Option option) const { return *values_[Index(option)]; }
  bool FromSettingsFile(Option option) const { return Has(option) && origins_[Index(option)] == Origin::SettingsFile; }
  void Add(Option option, std::string value, Origin origin = Origin::CommandLine) {
    values_[Index(option)] = std::move(value);
    origins_[Index(option)] = origin;
  }

 private:
  static std::size_t Index(Option option) { return static_cast<std::size_t>(option); }
  std::array<std::optional<std::string>, optionCount> values_;
  std::array<Origin, optionCount> origins_{};
};

// The options given in `words` (the program's name not among them), taking those of `accepted`
// alone; or what is wrong, in one line: "unrecognized option '--scal'; did you mean '--scale'?".
Parsed<GivenOptions> Tokenize(std::span<const std::string_view> words, std::span<const Option> accepted);

// Every option of the description: what the program takes.
std::span<const Option> AllOptions();

// Of `accepted`, the option whose name is nearest to `typed` ("--hel": --help): the first whose
// name starts with it, else the fewest letters to change, insert, delete or swap.
Option NearestOption(std::string_view typed, std::span<const Option> accepted);

// The value of `option`, when given, parsed by `parse` into `target`; or the refusal, with the
// option's name before it ("--time: '25:00' is not a time of day HH:MM:SS.hh").
template <typename Parse, typename Target>
Problem ReadInto(const GivenOptions& given, Option option, Parse parse, Target& target) {
  if (!given.Has(option)) return std::nullopt;
  const auto parsed = parse(given.ValueOf(option));
  if (!parsed) return std::string(NameOf(option)) + ": " + parsed.Why();
  target = *parsed;
  return std::nullopt;
}

}  // namespace host::command_line
