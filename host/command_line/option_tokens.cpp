// The tokenizer: each word an option, its value or a refusal.
#include "host/command_line/option_tokens.h"

#include <algorithm>

#include "host/quoted.h"

namespace host::command_line {

namespace {

// The optimal string alignment distance: changes, insertions, deletions and swaps of neighbours.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

bool Accepts(std::span<const Option> accepted, Option option) {
  return std::find(accepted.begin(), accepted.end(), option) != accepted.end();
}

// A name no option of `accepted` has: the refusal, with the nearest that it has.
Refusal Unrecognized(std::string_view name, std::span<const Option> accepted) {
  // "-headless" was meant as "--headless": the nearest is looked for among the long names.
  const std::string asLong = name.starts_with("--") ? std::string(name) : std::string(1, '-').append(name);
  const OptionDescription* known = FindOption(asLong);
  if (known != nullptr && name == asLong) return Refusal{"option " + Quoted(name) + " is not one this program takes"};
  std::string why = "unrecognized option " + Quoted(name);
  if (!accepted.empty()) why += "; did you mean " + Quoted(NameOf(NearestOption(asLong, accepted))) + "?";
  return Refusal{why};
}

}  // namespace

std::span<const Option> AllOptions() {
  static const std::array<Option, optionCount> all = [] {
    std::array<Option, optionCount> options{};
    for (std::size_t i = 0; i < optionCount; ++i) options[i] = static_cast<Option>(i);
    return options;
  }();
  return all;
}

Option NearestOption(std::string_view typed, std::span<const Option> accepted) {
  for (const Option option : accepted) {
    if (NameOf(option).starts_with(typed)) return option;
  }
  // The web build's libc++ has no std::ranges algorithms.
  return *std::min_element(accepted.begin(), accepted.end(), [typed](Option a, Option b) {
    return EditDistance(typed, NameOf(a)) < EditDistance(typed, NameOf(b));
  });
}

Parsed<GivenOptions> Tokenize(std::span<const std::string_view> words, std::span<const Option> accepted) {
  GivenOptions given;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") {
      if (i + 1 < words.size()) return Refusal{"extra operand " + Quoted(words[i + 1])};
      break;
    }
    const bool help = word == helpShortName && Accepts(accepted, Option::Help);
    if (!help && (!word.starts_with('-') || word == "-")) return Refusal{"extra operand " + Quoted(word)};
    const std::size_t equals = word.find('=');
    const std::string_view name = help ? NameOf(Option::Help) : word.substr(0, equals);
    const OptionDescription* option = name.starts_with("--") ? FindOption(name) : nullptr;
    if (option == nullptr || !Accepts(accepted, option->id)) return Unrecognized(name, accepted);
    const std::string shown = Quoted(option->name);
    if (given.Has(option->id)) return Refusal{"option " + shown + " is given more than once"};
    if (option->value == Value::None) {
      if (equals != std::string_view::npos) return Refusal{"option " + shown + " is a flag and takes no value"};
      given.Add(option->id, {});
    } else if (equals != std::string_view::npos) {
      given.Add(option->id, std::string(word.substr(equals + 1)));
    } else if (i + 1 < words.size() && !words[i + 1].starts_with("--")) {
      given.Add(option->id, std::string(words[++i]));
    } else {
      // A value is never taken from the next option's name: "--hashes --headless" has none.
      return Refusal{"option " + shown + " needs a value: " + Alternatives(*option)};
    }
  }
  return given;
}

}  // namespace host::command_line
