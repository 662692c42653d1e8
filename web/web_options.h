// The web programs' settings: the page's address parameters (?time=, ?speed=, ?free-memory=,
// ?from=, ?loop, ?scale=, ?renderer=, ?stats, ?hashes) and the node program's arguments, read by the command line's own tokenizer and value
// parsers, so the rules, what is refused and the messages are the same as for the program.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/scale.h"
#include "machine/machine.h"

namespace web {

// Who draws the page's picture in its scale: WebGL 2 where the GPU draws it, else the processor on a
// 2D canvas (automatic); WebGL 2 even when drawn in software, or nothing (gpu); the processor (cpu).
// As the window's --renderer.
enum class Renderer { automatic, gpu, cpu };

struct WebOptions {
  machine::Settings machine;
  host::Scale scale = host::Scale::sharp;  // as the window's default
  machine::Tick from = 0;             // the page shows the show from this moment of virtual time on
  bool loop = false;                  // the page: when the show ends, it runs again
  Renderer renderer = Renderer::automatic;  // the page's
  bool stats = false;                 // the page says who draws
  std::optional<std::string> hashes;  // node: FILE or "-"; the page: the list is put in the page
};

// Which settings a program takes.
enum class Surface {
  Page,  // --time, --speed, --free-memory, --from, --loop, --scale, --renderer, --stats, --hashes
  Node,  // --time, --speed, --hashes
};

// The options, or the command line's one-line message that says what is wrong.
struct WebParse {
  std::optional<WebOptions> options;
  std::string error;
};

// Words as the program's command line has them: "--name value" or "--name=value".
WebParse ParseArguments(std::span<const std::string_view> arguments, Surface surface);

// The page's address parameter `name` with its `value` as such a word ("--time=12:00:00.00"); a
// ?hashes without a value is the list's "-" (in the page, as standard output is the program's); a
// flag's value (?loop, ?loop=) is dropped, so that any value but none is refused as the program's.
std::string PageArgument(std::string_view name, std::string_view value);

}  // namespace web
