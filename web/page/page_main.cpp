// The page's program: the address's settings, then the show on its virtual PC drawn on the canvas,
// run by the player (pause, step, speed, seek) as the window runs it.
// page.js hands the parameters over as argv: name, value, name, value, ...; they are read as the
// program's command line, and refused in its words.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "host/host_error.h"
#include "host/player/player.h"
#include "machine/machine.h"
#include "show/show.h"
#include "web/page/browser.h"
#include "web/page/browser_wall_clock.h"
#include "web/page/canvas_front_end.h"
#include "web/page/page_host.h"
#include "web/web_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i + 1 < argc; i += 2) words.push_back(web::PageArgument(argv[i], argv[i + 1]));
  const std::vector<std::string_view> arguments(words.begin(), words.end());
  const web::WebParse parsed = web::ParseArguments(arguments, web::Surface::Page);
  if (!parsed.options) {
    web::browser::ShowSettingError(parsed.error, host::usageExitCode);
    return host::usageExitCode;
  }
  const web::WebOptions& options = *parsed.options;

  try {
    web::BrowserWallClock clock;
    web::browser::ShareCharacterKeys();
    web::CanvasFrontEnd canvas(options.scale);
    host::MonitorHashes hashes([](std::string_view line) { web::browser::AddHashLine(line); });
    // The hashes come before the canvas, as every front end does before the driver: the final
    // screen's line is in the list before the canvas holds it.
    std::vector<machine::FrontEnd*> frontEnds;
    if (options.hashes) frontEnds.push_back(&hashes);
    web::PageHost pageHost;
    const host::PlayerSettings playerSettings{options.machine, options.from, options.from > 0, false, false};
    host::Player player(playerSettings, pageHost, frontEnds, clock, &canvas);
    // A pass's end holds its final screen inside the pass; Play returns when a key ends the show.
    const int exitCode = player.Play(host::Program{ProgramEntry, ResetShowState},
                                     [&canvas](machine::Machine&) { canvas.PassStarted(); });
    web::browser::ProgramEnded(exitCode);
  } catch (const host::HostError& error) {
    // ?from= past the end of the show: a host failure, as the program's --from there.
    web::browser::ShowSettingError(error.what(), host::hostFailureExitCode);
    return host::hostFailureExitCode;
  } catch (const std::exception& error) {
    web::browser::ShowSettingError(std::string("internal error: ") + error.what(), host::hostFailureExitCode);
    return host::hostFailureExitCode;
  }
}
