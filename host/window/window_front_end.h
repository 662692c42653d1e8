// The window front end: the show in a desktop window, in real time, as a VGA monitor showed it.
// The window itself is the window module's (SDL); here are the pacing, the keyboard, Ctrl-Break,
// the screenshots and the wait after the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/pacing/pacer.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/player/player.h"
#include "host/png/png_decoder.h"
#include "host/window/module_window.h"
#include "host/window/refresh_schedule.h"
#include "host/window/window_settings.h"
#include "host/window_api/window_module_api.h"
#include "machine/front_end.h"
#include "machine/keyboard.h"

namespace host {

// Opens the window through `module` at construction (HostError when it cannot) and shows the
// machine's display at each refresh, paced by `clock`. Keys go to the connected keyboard, but for
// the player's (Space, the arrows, Esc...), which go to the connected player; closing the window
// ends the program at once with exit code 255 (machine::ProgramStop). After the program's own end
// the last screen stays, saying how to close, until a key is pressed or the window is closed;
// with exitAtEnd, or between the passes of a loop, for 3 s. `icon`, when given, is the window's
// icon (read only while the window opens).
class WindowFrontEnd final : public machine::FrontEnd {
 public:
  WindowFrontEnd(const IntroWindowModule& module, const WindowSettings& settings, host::WallClock& clock,
                 const ArgbPicture* icon = nullptr);

  // Where typed keys go (the machine's BIOS buffer); until connected they are dropped.
  void ConnectKeyboard(machine::Keyboard& keyboard) { keyboard_ = &keyboard; }
  // The player that takes its keys and says when to wait and draw; without one the window only
  // plays, and Esc and the player's other keys go to the PC.
  void ConnectPlayer(Player& player) { player_ = &player; }

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ScreenWritten(const machine::Vga& vga, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  const RefreshSchedule::Statistics& Statistics() const { return schedule_.Stats(); }
  // How the pacing went, in one line: refreshes shown and dropped, and the lag.
  std::string StatisticsLine() const { return FormatStatistics(schedule_.Stats()); }

  // The picture last shown, as the monitor showed it (320 × 200 or 640 × 400).
  const IndexedPicture& ShownPicture() const { return shown_; }

  // F12: writes a screenshot of the shown picture; returns its path.
  std::filesystem::path TakeScreenshot();

 private:
  // Takes the window's pending events; returns false when the window was closed.
  bool HandleEvents(bool programRunning);
  void HandleKey(const IntroWindowEvent& event, bool programRunning);
  void Upload(const machine::Vga& vga, bool cursorVisible);  // the VGA's picture, shown in the window
  // The VGA as the refresh left it, shown until the player resumes or steps (paused).
  void Hold(const machine::Vga& vga, uint64_t refresh);
  // After the end: the last screen, its cursor blinking, until a key or the close button, or
  // until `until` when given.
  void WaitForKeyOrClose(const machine::Vga& vga, std::optional<host::WallClock::Time> until);

  // ---- the player's lines and title, kept apart from how the picture is drawn ----
  std::vector<std::string> CurrentOverlay();
  void DrawOverlay(const ModuleWindow::Canvas& canvas);
  void UpdateTitle();
  Size DrawnSize();  // the size shown_ is drawn at: its own, or the window's for a scale the GPU has not

  WindowSettings settings_;
  ModuleWindow window_;
  host::WallClock& clock_;
  RefreshSchedule schedule_;
  PictureScaler scaler_;  // --scale, keeping its tables for the window's size
  machine::Keyboard* keyboard_ = nullptr;
  Player* player_ = nullptr;
  uint64_t pacingEpoch_ = 0;
  std::vector<std::string> overlay_;  // the lines over the picture last shown
  std::string title_;
  bool ended_ = false;  // the program has ended: the overlay says how to close
  IndexedPicture shown_;  // the picture last put in a texture, for screenshots
  uint64_t latestRefresh_ = 0;
  int nextScreenshotNumber_ = 1;
  bool redrawNeeded_ = false;   // exposed or resized since the last picture
  bool endKeyPressed_ = false;  // after the program's end: a key that closes the window
};

}  // namespace host
