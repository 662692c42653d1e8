// What the page's C++ asks of the browser, through page.js: the one file whose definitions are
// JavaScript. Everything here runs on the page's one thread, between two of the show's sleeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/picture_placement.h"
#include "host/player/key_queue.h"
#include "platform/runtime.h"

namespace web {
struct GpuPicture;
}

namespace web::browser {

// The address's settings in order, name, value, name, value, ..., each whole, a NUL in it too.
std::vector<std::string> AddressSettings();

// performance.now(): milliseconds since the page's navigation started.
double NowMilliseconds();

// Yields to the page for `milliseconds` (the show's blocking loop is suspended meanwhile); while
// the tab is hidden or the show paused it stays asleep, and returns once both are over.
void Sleep(double milliseconds);

// Yields to the page until its next animation frame (requestAnimationFrame); where none comes
// within 100 ms (a browser on virtual time has none) a timer stands in. While the tab is hidden it
// stays asleep, and returns once it is shown again.
void WaitForAnimationFrame();

// The time of the latest animation frame, in NowMilliseconds's milliseconds (the page's start
// before the first).
double LatestAnimationFrameMilliseconds();

// Tells the page which characters are the player's keys (host::characterKeys), before any is read.
void ShareCharacterKeys();

// The next key pressed in the page, in the order pressed: the player's (Space, the arrows, ...),
// Ctrl+Break (Ctrl+C too), or a place chosen on the seek bar; nothing when none is waiting.
std::optional<host::HostKey> TakeKey();

// The player's lines over the canvas, one a line (empty: none).
void ShowOverlay(std::string_view lines);

// The player paused or playing: the touch bar's button says the other.
void ShowPaused(bool paused);

// The page's title, as the window's: "tarvolink - 0:12 - paused".
void ShowTitle(std::string_view title);

// The seek bar: the show's length in refreshes, and the refresh the player stands at.
void ShowLength(uint64_t refreshes);
void ShowMoment(uint64_t refresh);

// A chapter as the seek bar marks it: where it begins, and what a pointer over the mark says.
struct ChapterMark {
  uint64_t firstRefresh;
  std::string_view title;
};

// Marks the chapters on the seek bar, in order (none: no marks).
void MarkChapters(std::span<const ChapterMark> chapters);

// A pass of the program begins: the last one's exit code and final text leave the page.
void PassStarted();

// The canvas's size on the screen in device pixels (its CSS box × devicePixelRatio).
host::Size CanvasDevicePixels();

// WebGL 2 set up on the canvas with the picture's shaders, with `softwareToo` also where the browser
// draws it in software: whether it draws (else the canvas stays free for DrawPicture, and the page
// keeps why not). Asked once, before anything is drawn.
bool StartGpu(bool softwareToo);

// `picture` (web/page/gpu_picture.h) drawn by WebGL at its size, once StartGpu has said yes.
void DrawOnGpu(const GpuPicture& picture);

// With ?stats: the page says who draws the picture (WebGL 2 and its GPU, or the 2D canvas and why).
void ShowRenderer();

// Puts `width` × `height` pixels, RGBA bytes in rows from the top, on the canvas; `graphics`
// when they show mode 13h (the page notes when the first such picture was drawn).
void DrawPicture(const uint32_t* rgba, int width, int height, bool graphics);

// The visitor's local time of day.
platform::TimeOfDay LocalTime();

// The program has ended: the exit code goes on the page (and on <html data-exit-code>).
void ProgramEnded(int exitCode);

// The final text screen's rows as text, for screen readers and for the page's own tests.
void ShowFinalText(std::string_view rows);

// A setting in the address that cannot be played: shown instead of the show, with the exit code
// the program gives the same command line (2 a bad value, 3 a --from past the end).
void ShowSettingError(std::string_view message, int exitCode);

// One line of the hash list asked for by ?hashes, added to the page's list as it is made.
void AddHashLine(std::string_view line);

// DOS handle 1 (a run-time error's message): to the browser's console.
void WriteStandardOutput(std::string_view text);

}  // namespace web::browser
