// The window front end: the show in a desktop window, in real time, as a VGA monitor showed it.
// The window itself is the window module's (SDL); here are the pacing, the keyboard, Ctrl-Break,
// the screenshots and the wait after the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/pacing/pacer.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/window/module_window.h"
#include "host/window/refresh_schedule.h"
#include "host/window/window_settings.h"
#include "host/window_module/window_module_api.h"
#include "machine/front_end.h"
#include "machine/keyboard.h"

namespace host {

// Opens the window through `module` at construction (HostError when it cannot) and shows the
// machine's display at each refresh, paced by `clock`. Keys go to the connected keyboard; closing
// the window ends the program at once with exit code 255 (machine::ProgramStop). After the
// program's own end the last screen stays until a key is pressed or the window is closed, unless
// exitAtEnd.
class WindowFrontEnd final : public machine::FrontEnd {
 public:
  WindowFrontEnd(const IntroWindowModule& module, const WindowSettings& settings, host::WallClock& clock);

  // Where typed keys go (the machine's BIOS buffer); until connected they are dropped.
  void ConnectKeyboard(machine::Keyboard& keyboard) { keyboard_ = &keyboard; }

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
  void HandleKey(int key, uint32_t modifiers, bool repeated, bool programRunning);
  void Upload(const machine::Vga& vga, bool cursorVisible);  // the VGA's picture, shown in the window
  Size DrawnSize();  // the size shown_ is drawn at: its own, or the window's for a filter the GPU has not
  void WaitForKeyOrClose(const machine::Vga& vga);

  WindowSettings settings_;
  ModuleWindow window_;
  host::WallClock& clock_;
  RefreshSchedule schedule_;
  PictureScaler scaler_;  // --scale, keeping its tables for the window's size
  machine::Keyboard* keyboard_ = nullptr;
  IndexedPicture shown_;  // the picture last put in a texture, for screenshots
  uint64_t latestRefresh_ = 0;
  int nextScreenshotNumber_ = 1;
  bool redrawNeeded_ = false;   // exposed or resized since the last picture
  bool endKeyPressed_ = false;  // after the program's end: a key that closes the window
};

}  // namespace host
