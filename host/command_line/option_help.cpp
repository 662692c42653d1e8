// The options' help, a sentence or two each, for --help, the manual and the shell completions; in
// a file of its own so that a program that only parses options (the web page) links without it.
#include <array>
#include <cstddef>

#include "host/command_line/option_table.h"

namespace host::command_line {

namespace {

// Holds the help sentences and hands them out by option. They sit in one constant array in which
// an entry's position is its option's enumerator value, so HelpOf turns an Option straight into an
// index, without a search. That works only while the array follows the enum: InEnumOrder compares
// the two, and the static_assert stops the build when they part. The texts are string literals,
// which live as long as the program, so a caller may keep the view it gets.
struct OptionHelp {
  // HelpOf does not read this; it is here for InEnumOrder to compare with the entry's position.
  Option id;
  std::string_view help;
};

// Each text is one run of prose without line breaks, since --help wraps it at the blanks. Adjacent
// literals join with nothing between them, so a piece that goes on in the next line ends with a
// blank: without it, "about " and "70.086" would print as "about70.086". Defaults and limits are
// plain words here. The build checks compare only the ids, so a default changed elsewhere has to
// be changed in its sentence too.
constexpr std::array helps = {
    OptionHelp{Option::Window, "Show it in a window (the default when a display is reachable)."},
    OptionHelp{Option::Terminal,
               "Show it in this terminal (the default without a display when standard output is a terminal)."},
    OptionHelp{Option::Headless, "Show nothing (for tests, benchmarks and scripts)."},
    OptionHelp{Option::Time,
               "The time of day DOS reports, which seeds the show: a fixed time gives the same show every run."},
    OptionHelp{Option::Speed,
               "Frames the processor computes a second (at least 1), or max (default: one a display refresh, about "
               "70.086)."},
    OptionHelp{Option::Realtime, "Pace a headless run by the wall clock (it otherwise goes flat out)."},
    OptionHelp{Option::FreeMemory,
               "Bytes of free conventional memory (default 606208); below 65000 the show stops with run-time error "
               "203."},
    OptionHelp{Option::From,
               "Start at this moment of the show's virtual time (default 0), or at a chapter's first picture (see "
               "--chapters); with --record, record from it."},
    OptionHelp{Option::Loop,
               "When the show ends, run it again at the time of day the machine's clock has reached (not with "
               "--record, --frames or --picture)."},
    OptionHelp{Option::Display, "The monitor for the window and for fullscreen, 0 the first."},
    OptionHelp{Option::Frames, "Write every frame written to video memory as a PNG into DIR (frame-00001.png on)."},
    OptionHelp{Option::Record,
               "Record a video into FILE, flat out, one frame per display refresh; the extension chooses: .mp4 "
               "(H.264, 1600x1200), .mkv (lossless FFV1, 640x400) or .gif (640x480, 20 frames a second). .mp4 and "
               ".mkv need ffmpeg."},
    OptionHelp{Option::RecordSize,
               "The frame size of an .mp4 (default 1600x1200), or 720p, 1080p, 1440p, 2160p, 4k; the picture keeps "
               "4:3, centred on black."},
    OptionHelp{Option::RecordRate,
               "Frames a second of an .mp4 for players and sites that do not take 70.086 (default: one a refresh)."},
    OptionHelp{Option::To, "Record up to this moment of virtual time, and end the show there."},
    OptionHelp{Option::Tail, "Seconds the recording holds the final screen after the program's exit (default 3)."},
    OptionHelp{Option::Hashes,
               "Write one line per display refresh at which the picture changed (the refresh, G or T, the FNV-1a "
               "hash of what the monitor shows) into FILE, - for standard output."},
    OptionHelp{Option::Force, "Let --record, --frames, --picture and --hashes replace the files already there."},
    OptionHelp{Option::Picture, "Write what the monitor showed at --at as a PNG into FILE, and end there; no window."},
    OptionHelp{Option::At, "The moment --picture shows, in seconds of virtual time (default 0)."},
    OptionHelp{Option::PictureSize,
               "The size of the --picture PNG, each side from 1 to 8192 (default 1600x1200), or 720p, 1080p, 1440p, "
               "2160p, 4k; the picture keeps 4:3, centred on black."},
    OptionHelp{Option::Scale,
               "How the picture grows in the window, screenshots, .mp4 and --picture: nearest (pixels repeated), "
               "sharp (whole factors, then smoothed; the default) or crt (as a VGA monitor showed it). The "
               "terminal's pixels are exact unless it is given."},
    OptionHelp{Option::Aspect, "The pixels' shape: 4:3 as on a VGA monitor (the default), or square."},
    OptionHelp{Option::Renderer,
               "Who draws the picture in its scale: auto (the GPU where a hardware OpenGL answers, else the "
               "processor; the default), gpu (OpenGL even when drawn in software) or cpu."},
    OptionHelp{Option::Fullscreen, "Start in fullscreen (Alt+Enter or F11 toggles)."},
    OptionHelp{Option::NoFullscreen, "Start in a window, whatever the settings file says."},
    OptionHelp{Option::ExitAtEnd, "Close the window when the program ends (it otherwise waits for a key)."},
    OptionHelp{Option::NoExitAtEnd, "Wait for a key when the program ends, whatever the settings file says."},
    OptionHelp{Option::ScreenshotDir, "Where F12 writes screenshots (default: the working folder)."},
    OptionHelp{Option::Stats, "At the end, the refreshes shown and dropped and the lag, on standard error."},
    OptionHelp{Option::NoStats, "No pacing figures at the end, whatever the settings file says."},
    OptionHelp{Option::Colors,
               "The terminal's colours: 24-bit, the 256-colour palette or the 16 text colours (default: what "
               "COLORTERM and TERM say it has)."},
    OptionHelp{Option::TerminalGraphics,
               "How the terminal draws: auto asks it (sixel or kitty pixels where it has them, else half blocks), "
               "or sixel, kitty, blocks."},
    OptionHelp{Option::Config, "Read the settings from FILE instead of the settings file."},
    OptionHelp{Option::NoConfig, "Read no settings file."},
    OptionHelp{Option::Help, "Print this help and exit."},
    OptionHelp{Option::Chapters,
               "Print the chapters, one M:SS.hh NAME line each (as a video's description lists them; the names are "
               "what --from takes), and exit."},
    OptionHelp{Option::Version, "Print the version and the licence, and exit."},
};

// Evaluated by the compiler for the static_assert below. True means that entry i belongs to the
// option with the value i, and that there are as many entries as options.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < helps.size(); ++i) {
    // Were the Terminal entry taken out, Headless would move to position 1 while its enumerator is
    // 2, and the check would fail there. Swapped or repeated entries fail the same way.
    if (static_cast<std::size_t>(helps[i].id) != i) return false;
  }
  // The loop sees only the entries that exist: with the last one, Version, left out, the ids
  // before it would still match their places. The count catches that case.
  return helps.size() == optionCount;
}
static_assert(InEnumOrder(), "the options' help and the Option enum list the same options in the same order");

}  // namespace

// The index is not checked at run time, so the argument has to be one of the enumerators;
// Option::Headless, for one, reads entry 2.
std::string_view HelpOf(Option option) { return helps[static_cast<std::size_t>(option)].help; }

}  // namespace host::command_line
