// The environment variables the program reads, each with where it matters and what it means, and
// Environment(), the one read of them: a variable not in the table cannot be read. Only the
// standard library, so the window module compiles it too; the manual's ENVIRONMENT section is
// made from the table (tools/command_line_documents.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

extern char** environ;  // POSIX's, which <unistd.h> declares only with _GNU_SOURCE

namespace host {

enum class EnvironmentVariable {
  Display,
  WaylandDisplay,
  XdgRuntimeDir,
  WaylandSocket,
  SdlVideoDriver,
  SdlRenderDriver,
  ColorTerm,
  Term,
  LcAll,
  LcCtype,
  Lang,
  Path,
  EncoderStallSeconds,
  XdgConfigHome,
  Home,
  Tz,
};

struct EnvironmentVariableDescription {
  EnvironmentVariable id;
  const char* name;        // as the environment spells it
  std::string_view where;  // the part of the program it matters to
  std::string_view help;   // what it means there: one line, plain text
};

// In the enum's order. The locale's, PATH and TZ are read by the C library itself (setlocale,
// posix_spawnp, localtime_r), and SDL reads its own and the displays' too: they are here because
// they change what the program does.
inline constexpr std::array environmentVariables = {
    EnvironmentVariableDescription{
        EnvironmentVariable::Display, "DISPLAY", "the window",
        "The X display the window opens on. When it, WAYLAND_DISPLAY and SDL_VIDEODRIVER are all unset or empty, no "
        "display is looked for."},
    EnvironmentVariableDescription{
        EnvironmentVariable::WaylandDisplay, "WAYLAND_DISPLAY", "the window",
        "The Wayland display the window opens on: an absolute path of its socket, or a name inside XDG_RUNTIME_DIR."},
    EnvironmentVariableDescription{
        EnvironmentVariable::XdgRuntimeDir, "XDG_RUNTIME_DIR", "the window",
        "The folder of the Wayland display's socket. Without it, an absolute WAYLAND_DISPLAY or WAYLAND_SOCKET, and "
        "unless SDL_VIDEODRIVER names a driver, the window tries X11 alone."},
    EnvironmentVariableDescription{EnvironmentVariable::WaylandSocket, "WAYLAND_SOCKET", "the window",
                                   "A connection to a Wayland display handed over already open."},
    EnvironmentVariableDescription{
        EnvironmentVariable::SdlVideoDriver, "SDL_VIDEODRIVER", "the window",
        "SDL's video driver for the window, such as offscreen for a window that no one sees. A driver named is "
        "taken as a display reached when SDL starts it."},
    EnvironmentVariableDescription{
        EnvironmentVariable::SdlRenderDriver, "SDL_RENDER_DRIVER", "the window",
        "SDL's renderer for the window, instead of the program's own choice (SDL's software renderer where the "
        "display's GL is drawn in software)."},
    EnvironmentVariableDescription{EnvironmentVariable::ColorTerm, "COLORTERM", "the terminal",
                                   "truecolor or 24bit: the terminal draws 24-bit colour (unless --colors says)."},
    EnvironmentVariableDescription{
        EnvironmentVariable::Term, "TERM", "the terminal",
        "The terminal's type: one of 256 colours (xterm-256color) gets that palette, linux the 16 text colours, any "
        "other 24-bit colour (unless COLORTERM or --colors says)."},
    EnvironmentVariableDescription{
        EnvironmentVariable::LcAll, "LC_ALL", "the terminal",
        "The locale, over LC_CTYPE and LANG. The terminal needs its character set to be UTF-8, or the locale C or "
        "POSIX."},
    EnvironmentVariableDescription{EnvironmentVariable::LcCtype, "LC_CTYPE", "the terminal",
                                   "The locale's character set when LC_ALL is unset, over LANG."},
    EnvironmentVariableDescription{EnvironmentVariable::Lang, "LANG", "the terminal",
                                   "The locale when neither LC_ALL nor LC_CTYPE is set (C.UTF-8 chooses UTF-8)."},
    EnvironmentVariableDescription{EnvironmentVariable::Path, "PATH", "the recording",
                                   "The folders in which ffmpeg is found for an .mp4 or .mkv recording."},
    EnvironmentVariableDescription{
        EnvironmentVariable::EncoderStallSeconds, "INTRO_ENCODER_STALL_SECONDS", "the recording",
        "How long a recording waits for an encoder that takes no data before it gives up: seconds above 0 and up "
        "to 86400 (default 10)."},
    EnvironmentVariableDescription{
        EnvironmentVariable::XdgConfigHome, "XDG_CONFIG_HOME", "the settings file",
        "The folder in which the settings file's folder is looked for, when it is an absolute path."},
    EnvironmentVariableDescription{EnvironmentVariable::Home, "HOME", "the settings file",
                                   "The home folder: the settings file is looked for in its .config when "
                                   "XDG_CONFIG_HOME is no absolute path."},
    EnvironmentVariableDescription{
        EnvironmentVariable::Tz, "TZ", "the clock",
        "The time zone of the time of day the machine starts with (which seeds the show), unless --time gives it."},
};

constexpr bool EnvironmentTableInOrder() {
  for (std::size_t i = 0; i < environmentVariables.size(); ++i) {
    if (static_cast<std::size_t>(environmentVariables[i].id) != i) return false;
  }
  return true;
}
static_assert(EnvironmentTableInOrder(), "environmentVariables lists the variables in the enum's order");
static_assert(environmentVariables.back().id == EnvironmentVariable::Tz, "every variable has its row");

constexpr const EnvironmentVariableDescription& Described(EnvironmentVariable variable) {
  return environmentVariables[static_cast<std::size_t>(variable)];
}

// The variable's value, empty when it is set to nothing; nothing when it is unset. The one read of
// the environment by name.
inline std::optional<std::string_view> Environment(EnvironmentVariable variable) {
  const char* const value = std::getenv(Described(variable).name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// True when the variable is set to something, not unset nor empty.
inline bool SetToSomething(EnvironmentVariable variable) { return !Environment(variable).value_or("").empty(); }

// The whole environment, unchanged, for a child the program starts (ffmpeg).
inline char* const* EnvironmentForChild() { return environ; }

}  // namespace host
