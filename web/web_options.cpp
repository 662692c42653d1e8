// The web programs' settings, checked by the command line's rules before anything of the show runs.
#include "web/web_options.h"

#include <algorithm>
#include <array>
#include <set>

#include "host/option_values.h"

namespace web {

namespace {

bool Takes(Surface surface, std::string_view name) {
  static constexpr std::array<std::string_view, 5> page = {"time", "speed", "scale", "from", "hashes"};
  static constexpr std::array<std::string_view, 3> node = {"time", "speed", "hashes"};
  return surface == Surface::Page ? std::find(page.begin(), page.end(), name) != page.end()
                                  : std::find(node.begin(), node.end(), name) != node.end();
}

std::string Named(Surface surface, std::string_view name) {
  return surface == Surface::Page ? "?" + std::string(name) + "=" : "--" + std::string(name);
}

}  // namespace

WebParse ParseSettings(std::span<const Setting> settings, Surface surface) {
  WebOptions options;
  std::set<std::string> seen;
  for (const Setting& setting : settings) {
    const std::string named = Named(surface, setting.name);
    auto fail = [&](const std::string& why) { return WebParse{std::nullopt, named + ": " + why}; };
    if (!Takes(surface, setting.name)) return WebParse{std::nullopt, named + " is not a setting of this program"};
    if (!seen.insert(setting.name).second) return fail("given more than once");
    const std::string& value = setting.value;
    if (setting.name == "time") {
      options.machine.fixedTime = host::ParseTimeOfDay(value);
      if (!options.machine.fixedTime) return fail("'" + value + "' is not a time of day HH:MM:SS.hh");
    } else if (setting.name == "speed") {
      const auto frameTicks = host::ParseSpeed(value);
      if (!frameTicks) return fail("'" + value + "' is neither a number of frames a second of at least 1 nor max");
      options.machine.frameTicks = *frameTicks;
    } else if (setting.name == "from") {
      const auto ticks = host::ParseSeconds(value);
      if (!ticks) return fail("'" + value + "' is not a number of seconds from 0 to 86400");
      options.from = *ticks;
    } else if (setting.name == "scale") {
      const std::optional<host::Scale> scale = host::ScaleNamed(value);
      if (!scale) return fail("'" + value + "' is none of nearest, sharp, crt");
      options.scale = *scale;
    } else if (setting.name == "hashes") {
      if (surface == Surface::Node && value.empty()) return fail("the file name is empty");
      options.hashes = value;
    }
  }
  return WebParse{options, {}};
}

WebParse ParseArguments(std::span<const std::string_view> arguments) {
  std::vector<Setting> settings;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (!argument.starts_with("--") || argument.size() == 2) {
      return WebParse{std::nullopt, "'" + std::string(argument) + "' is not an option"};
    }
    argument.remove_prefix(2);
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos) {
      settings.push_back({std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1))});
      continue;
    }
    if (i + 1 == arguments.size()) return WebParse{std::nullopt, "--" + std::string(argument) + " needs a value"};
    settings.push_back({std::string(argument), std::string(arguments[++i])});
  }
  return ParseSettings(settings, Surface::Node);
}

}  // namespace web
