// The web programs' settings: the page's address parameters (?time=, ?speed=, ?scale=, ?from=)
// and the node program's arguments, parsed by the command line's own value parsers, so the rules
// (and what is refused) are the same as for intro.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/scale.h"
#include "machine/machine.h"

namespace web {

struct Setting {
  std::string name;   // without "--" or "?"
  std::string value;
};

struct WebOptions {
  machine::Settings machine;
  host::Scale scale = host::Scale::sharp;  // as the window's default
  machine::Tick from = 0;             // the page shows the show from this moment of virtual time on
  std::optional<std::string> hashes;  // node: FILE or "-"; the page: the list is put in the page
};

// Which settings a program takes, and how its messages name them.
enum class Surface {
  Page,  // time, speed, scale, from, hashes; named "?time=" in messages
  Node,  // time, speed, hashes; named "--time"
};

// The options, or the one-line message that says what is wrong (a name not known, one given
// twice, a value out of its rules).
struct WebParse {
  std::optional<WebOptions> options;
  std::string error;
};
WebParse ParseSettings(std::span<const Setting> settings, Surface surface);

// The node program's argv (without the program's name): "--name value" or "--name=value".
WebParse ParseArguments(std::span<const std::string_view> arguments);

}  // namespace web
