// Which front end a run uses: the one the command line forces, or the best one this host offers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

enum class FrontEndChoice { Automatic, Headless, Window, Terminal };

struct FrontEndDecision {
  FrontEndChoice frontEnd;                // never Automatic
  std::optional<std::string_view> note;   // one line for standard error, when nothing will be seen
  std::optional<std::string_view> error;  // the forced choice cannot be met: the run stops with this
};

// The notes are printed after the program's name.
inline constexpr std::string_view nothingShownNote =
    "nothing is shown (no display, and standard output is not a terminal); "
    "--record FILE saves it as a video, --frames DIR as pictures";

inline constexpr std::string_view noDisplayError =
    "--window: no display reachable (neither an X11 nor a Wayland display answered)";

// Forced: that one (a forced window without a display: noDisplayError, never a silent fallback).
// Otherwise the window when a display is reachable, else the terminal when standard output is
// one, else headless with nothingShownNote.
FrontEndDecision ChooseFrontEnd(FrontEndChoice forced, bool displayReachable, bool standardOutputIsTerminal);

// An option given for one front end alone ("--aspect", the window) while the choice was left to
// the program.
struct FrontEndOption {
  std::string_view name;
  FrontEndChoice frontEnd;
};

// The options of `given` that the automatic choice of `chosen` leaves unused, in one line for
// standard error, or none.
std::optional<std::string> UnusedOptionsNote(FrontEndChoice chosen, std::span<const FrontEndOption> given);

}  // namespace host
