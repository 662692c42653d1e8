// The page's program: the address's settings, then the show on its virtual PC drawn on the canvas,
// run by the player (pause, step, speed, seek) as the window runs it.
// The address's parameters, name, value, name, value, ..., each whole, are read as the program's
// command line, and refused in its words.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "host/host_error.h"
#include "host/player/chapters.h"
#include "host/player/player.h"
#include "machine/machine.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "web/page/browser.h"
#include "web/page/browser_wall_clock.h"
#include "web/page/canvas_front_end.h"
#include "web/page/page_host.h"
#include "web/web_options.h"

int main() {
  const std::vector<std::string> settings = web::browser::AddressSettings();
  std::vector<std::string> words;
  for (std::size_t i = 0; i + 1 < settings.size(); i += 2) words.push_back(web::PageArgument(settings[i], settings[i + 1]));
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
    web::CanvasFrontEnd canvas(options.scale, options.renderer, options.stats);
    host::MonitorHashes hashes([](std::string_view line) { web::browser::AddHashLine(line); });
    // The hashes come before the canvas, as every front end does before the driver: the final
    // screen's line is in the list before the canvas holds it.
    std::vector<machine::FrontEnd*> frontEnds;
    if (options.hashes) frontEnds.push_back(&hashes);
    web::PageHost pageHost;
    // Every show played again is the same show: one time of day for all of them.
    machine::Settings machineSettings = options.machine;
    if (!machineSettings.fixedTime) machineSettings.fixedTime = pageHost.LocalTime();
    // The seek bar's length until a pass reaches the end: the default speed's, at the speed asked
    // (the frames are nearly all of the show's time).
    canvas.SetShowLength(show::defaultShowRefreshes * machine::ticksPerRefresh /
                         std::max<machine::Tick>(machineSettings.frameTicks, 1));
    host::PlayerSettings playerSettings{machineSettings, options.from, options.from > 0, options.loop, false};
    // A quit leaves the page as it was; Home, Space, a tap or the seek bar plays the show again.
    for (;;) {
      // The chapters stand where they do at the default speed only.
      std::vector<web::browser::ChapterMark> marks;
      if (playerSettings.machine.frameTicks == machine::ticksPerRefresh) {
        for (const host::Chapter& chapter : host::ShowChapters()) marks.push_back({chapter.firstRefresh, chapter.title});
      }
      web::browser::MarkChapters(marks);
      host::Player player(playerSettings, pageHost, frontEnds, clock, &canvas);
      // A pass's end holds its final screen inside the pass; Play returns when a key ends the show.
      const int exitCode = player.Play(host::Program{ProgramEntry, ResetShowState},
                                       [&canvas](machine::Machine&) { canvas.PassStarted(); });
      web::browser::ProgramEnded(exitCode);
      playerSettings.machine.frameTicks = player.FrameTicks();  // the speed chosen stays
      playerSettings.from = canvas.WaitForReplay() * machine::ticksPerRefresh;
      playerSettings.fromAsked = false;
      ResetShowState();  // the program loaded afresh
    }
  } catch (const host::HostError& error) {
    // ?from= past the end of the show: a host failure, as the program's --from there.
    web::browser::ShowSettingError(error.what(), host::hostFailureExitCode);
    return host::hostFailureExitCode;
  } catch (const std::exception& error) {
    web::browser::ShowSettingError(std::string("internal error: ") + error.what(), host::hostFailureExitCode);
    return host::hostFailureExitCode;
  }
}
