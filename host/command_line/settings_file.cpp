// The settings file's place, its text and its lines.
#include "host/command_line/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "host/environment_variables.h"
#include "host/quoted.h"

namespace host::command_line {

namespace {

// More than a settings file could hold: a device or a wrong name, not read to its end.
constexpr std::size_t largestSettingsFile = 1 << 20;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// An option's name as the file writes it: "scale".
std::string_view FileName(Option option) { return NameOf(option).substr(2); }

// The options the file may set, for the nearest name to a misspelt one.
std::vector<Option> FileOptions() {
  std::vector<Option> options;
  for (const Option option : AllOptions()) {
    if (InSettingsFile(option)) options.push_back(option);
  }
  return options;
}

// The checks' words name the option as the command line does ("--scale: ..."); the file's line
// names it as the file does.
std::string AsFileWords(std::string_view problem) {
  return std::string(problem.starts_with("--") ? problem.substr(2) : problem);
}

// One line's name and value, or why it is none.
Problem ReadLine(std::string_view line, const std::vector<Option>& accepted, const SettingCheck& check, GivenOptions& given,
                 std::vector<bool>& seen) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "expected 'option = value', not " + Quoted(line);
  const std::string_view name = Trimmed(line.substr(0, equals));
  const std::string value(Trimmed(line.substr(equals + 1)));
  const OptionDescription* option = FindOption("--" + std::string(name));
  if (option == nullptr || name.starts_with("-")) {
    const std::string typed = name.starts_with("--") ? std::string(name) : "--" + std::string(name);
    return "unrecognized setting " + Quoted(name) + "; did you mean " + Quoted(FileName(NearestOption(typed, accepted))) + "?";
  }
  if (!InSettingsFile(option->id)) {
    return Quoted(name) + " is not a setting the file may hold: give " + std::string(option->name) + " on the command line";
  }
  const std::size_t index = static_cast<std::size_t>(option->id);
  if (seen[index]) return std::string(name) + ": given more than once";
  seen[index] = true;
  if (option->value == Value::None) {
    if (value == "false") return std::nullopt;
    if (value != "true") return std::string(name) + ": " + Quoted(value) + " is neither true nor false";
    given.Add(option->id, {}, Origin::SettingsFile);
    return std::nullopt;
  }
  if (Problem problem = check(option->id, value)) return AsFileWords(*problem);
  given.Add(option->id, value, Origin::SettingsFile);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DefaultSettingsFile() {
  // A relative XDG_CONFIG_HOME is ignored, as the base directory rules ask.
  const std::string_view configHome = Environment(EnvironmentVariable::XdgConfigHome).value_or("");
  if (configHome.starts_with('/')) return std::filesystem::path(configHome) / SettingsFileInConfigFolder();
  const std::string_view home = Environment(EnvironmentVariable::Home).value_or("");
  if (!home.empty()) return std::filesystem::path(home) / ".config" / SettingsFileInConfigFolder();
  return std::nullopt;
}

Parsed<std::optional<std::string>> ReadSettingsFile(const std::filesystem::path& path, bool mayBeMissing) {
  std::error_code notADirectory;
  if (std::filesystem::is_directory(path, notADirectory)) return Refusal{"cannot read " + Quoted(path.string()) + ": " + std::strerror(EISDIR)};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno;
    if (mayBeMissing && (error == ENOENT || error == ENOTDIR)) return std::optional<std::string>();
    return Refusal{"cannot read " + Quoted(path.string()) + ": " + std::strerror(error)};
  }
  std::string text(largestSettingsFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return Refusal{"cannot read " + Quoted(path.string()) + ": " + std::strerror(errno)};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > largestSettingsFile) return Refusal{Quoted(path.string()) + " is larger than a settings file (1 MiB)"};
  return std::optional<std::string>(std::move(text));
}

Parsed<GivenOptions> ReadSettingsText(std::string_view text, std::string_view shownName, const SettingCheck& check) {
  const std::vector<Option> accepted = FileOptions();
  GivenOptions given;
  std::vector<bool> seen(optionCount);
  std::size_t number = 0;
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    if (Problem problem = ReadLine(line, accepted, check, given, seen)) {
      return Refusal{std::string(shownName) + ":" + std::to_string(number) + ": " + *problem};
    }
  }
  return given;
}

}  // namespace host::command_line
