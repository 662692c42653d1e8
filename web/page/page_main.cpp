// The page's program: the address's settings, then the show on its virtual PC drawn on the canvas.
// page.js hands the parameters over as argv: name, value, name, value, ...
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "machine/machine.h"
#include "show/show.h"
#include "web/page/browser.h"
#include "web/page/browser_wall_clock.h"
#include "web/page/canvas_front_end.h"
#include "web/page/page_host.h"
#include "web/web_options.h"

int main(int argc, char** argv) {
  std::vector<web::Setting> settings;
  for (int i = 1; i + 1 < argc; i += 2) settings.push_back({argv[i], argv[i + 1]});
  const web::WebParse parsed = web::ParseSettings(settings, web::Surface::Page);
  if (!parsed.options) {
    web::browser::ShowSettingError(parsed.error);
    return 2;
  }
  const web::WebOptions& options = *parsed.options;

  try {
    web::BrowserWallClock clock;
    web::CanvasFrontEnd canvas(clock, options.scale, options.from);
    std::string hashLines;
    host::MonitorHashes hashes([&hashLines](std::string_view line) {
      hashLines += line;
      hashLines += '\n';
    });
    std::vector<machine::FrontEnd*> frontEnds{&canvas};
    if (options.hashes) frontEnds.push_back(&hashes);
    web::PageHost pageHost;
    machine::Machine pc(options.machine, frontEnds, pageHost);
    const int exitCode = pc.Run(ProgramEntry);
    if (options.hashes) web::browser::PublishHashes(hashLines);
    web::browser::ProgramEnded(exitCode);
    canvas.HoldFinalScreen(pc.Display());
  } catch (const std::exception& error) {
    web::browser::ShowSettingError(std::string("internal error: ") + error.what());
    return 3;
  }
}
