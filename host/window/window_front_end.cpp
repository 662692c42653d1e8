// The window front end on SDL2: the window, its renderer and textures, pacing, keys, the end.
#include "host/window/window_front_end.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "host/window/bios_keys.h"
#include "host/window/display_loss.h"
#include "host/window/screenshot.h"
#include "host/window/texture_pixels.h"
#include "host/host_error.h"

namespace host {

namespace {

constexpr const char* windowTitle = "intro";
constexpr int assumedHostRefreshRate = 60;  // when the display does not say
constexpr auto longestEventWait = std::chrono::milliseconds(100);  // a terminal's Ctrl-C is seen this soon

std::string SdlFailure(const std::string& what) { return what + ": " + SDL_GetError(); }

// SIGINT stays the machine's Ctrl-Break: SDL must not turn it into a quit event.
void KeepSignalsForTheMachine() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

std::chrono::nanoseconds HostFramePeriod(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int rate = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) rate = mode.refresh_rate;
  if (rate <= 0) rate = assumedHostRefreshRate;
  return std::chrono::nanoseconds(1'000'000'000 / rate);
}

// True when the renderer draws through GL that a software rasterizer carries out (no GPU: a
// virtual machine, a virtual X server).
bool DrawsWithSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int glRendererName = 0x1F01;  // GL_RENDERER
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(glRendererName) : nullptr;
  if (name == nullptr) return false;
  const std::string_view rendererName(reinterpret_cast<const char*>(name));
  for (const std::string_view rasterizer : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (rendererName.find(rasterizer) != std::string_view::npos) return true;
  }
  return false;
}

int RenderDriverIndex(std::string_view name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

// The display's own renderer, synchronised to its vsync, when there is a GPU behind it. A GL
// drawn in software costs several times the processor time of SDL's software renderer, which
// scales with a plain nearest-neighbour blit straight into the window: then that one, unless
// SDL_RENDER_DRIVER asks for a renderer by name.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !DrawsWithSoftwareGl(renderer)) {
    return renderer;
  }
  const int software = RenderDriverIndex("software");
  if (software < 0) return renderer;
  SDL_DestroyRenderer(renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's own framebuffer, not a GL texture
  return SDL_CreateRenderer(window, software, 0);
}

KeyModifiers ModifiersOf(uint16_t mod) {
  return KeyModifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CAPS) != 0,
                      (mod & KMOD_NUM) != 0};
}

}  // namespace

struct WindowFrontEnd::SdlVideo {
  SdlVideo() {
    KeepSignalsForTheMachine();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw host::HostError(SdlFailure("cannot start the window's video"));
    EndOnDisplayLoss();
  }
  ~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

void WindowFrontEnd::WindowDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void WindowFrontEnd::RendererDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void WindowFrontEnd::TextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

bool SdlDisplayReachable() {
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  KeepSignalsForTheMachine();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driverName = driver ? driver : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  // Unasked, SDL may settle for a bare console (KMS): that is no desktop.
  return (forced != nullptr && *forced != '\0') || driverName == "x11" || driverName == "wayland";
}

WindowFrontEnd::WindowFrontEnd(const WindowSettings& settings, host::WallClock& clock)
    : settings_(settings),
      video_(std::make_unique<SdlVideo>()),
      clock_(clock),
      schedule_(clock, std::chrono::nanoseconds(1'000'000'000 / assumedHostRefreshRate)) {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  const Size size = DefaultWindowSize(Size{usable.w, usable.h}, settings_.aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, flags));
  if (!window_) throw host::HostError(SdlFailure("cannot open the window"));
  if (settings_.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  renderer_.reset(CreateRenderer(window_.get()));
  if (!renderer_) throw host::HostError(SdlFailure("cannot draw in the window"));

  auto streamingTexture = [this](int width, int height) {
    TexturePointer texture(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture) throw host::HostError(SdlFailure("cannot make the window's texture"));
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    return texture;
  };
  graphicsTexture_ = streamingTexture(graphicsWidth, graphicsHeight);
  textTexture_ = streamingTexture(textWidth, textHeight);
  schedule_.SetHostFramePeriod(HostFramePeriod(window_.get()));

  Draw();  // black until the first refresh
  SDL_RenderPresent(renderer_.get());
}

WindowFrontEnd::~WindowFrontEnd() = default;

void WindowFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  latestRefresh_ = refresh;
  const RefreshSchedule::Verdict verdict = schedule_.AtRefresh(refresh);
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
  if (verdict != RefreshSchedule::Verdict::Show) return;
  Upload(vga, CursorVisibleAt(refresh));
  Draw();
  SDL_RenderPresent(renderer_.get());
  schedule_.Presented();
}

void WindowFrontEnd::ScreenWritten(const machine::Vga&, machine::Tick) {
  // With an unlimited processor speed, frames follow one another with no refresh between them:
  // the window still answers.
  if (!HandleEvents(true)) throw machine::ProgramStop{255};
}

void WindowFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  Upload(vga, CursorVisibleAt(latestRefresh_));  // the program's last writes, the credit line
  Draw();
  SDL_RenderPresent(renderer_.get());
  if (!settings_.exitAtEnd) WaitForKeyOrClose(vga);
}

void WindowFrontEnd::WaitForKeyOrClose(const machine::Vga& vga) {
  constexpr double refreshesPerSecond =
      static_cast<double>(machine::refreshRateNumerator) / machine::refreshRateDenominator;
  constexpr uint64_t blinkRefreshes = 16;  // the cursor's half period, as CursorVisibleAt has it
  const host::WallClock::Time ended = clock_.Now();
  bool cursorShown = CursorVisibleAt(latestRefresh_);
  endKeyPressed_ = false;
  for (;;) {
    if (!HandleEvents(false) || endKeyPressed_ || machine::Keyboard::TakeBreak()) return;
    // The VGA goes on scanning, so the cursor goes on blinking.
    const double refreshes = static_cast<double>(latestRefresh_) +
                             std::chrono::duration<double>(clock_.Now() - ended).count() * refreshesPerSecond;
    const auto refresh = static_cast<uint64_t>(refreshes);
    if (CursorVisibleAt(refresh) != cursorShown || redrawNeeded_) {
      cursorShown = CursorVisibleAt(refresh);
      Upload(vga, cursorShown);
      Draw();
      SDL_RenderPresent(renderer_.get());
    }
    const double untilBlink = static_cast<double>((refresh / blinkRefreshes + 1) * blinkRefreshes) - refreshes;
    const auto wait = static_cast<int>(std::ceil(untilBlink / refreshesPerSecond * 1000));
    SDL_WaitEventTimeout(nullptr, std::clamp(wait, 1, static_cast<int>(longestEventWait.count())));
  }
}

bool WindowFrontEnd::HandleEvents(bool programRunning) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redrawNeeded_ = true;
        }
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          schedule_.SetHostFramePeriod(HostFramePeriod(window_.get()));
        }
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key.keysym.scancode, event.key.keysym.mod, event.key.repeat != 0, programRunning);
        break;
      default:
        break;
    }
  }
  return true;
}

void WindowFrontEnd::HandleKey(int key, uint16_t mod, bool repeated, bool programRunning) {
  const KeyModifiers modifiers = ModifiersOf(mod);
  if (key == SDL_SCANCODE_F11 || (key == SDL_SCANCODE_RETURN && modifiers.alt)) {
    if (!repeated) ToggleFullscreen();
    return;
  }
  if (key == SDL_SCANCODE_F12) {
    if (repeated) return;
    try {
      std::cerr << "intro: screenshot " << TakeScreenshot().string() << '\n';
    } catch (const host::HostError& error) {
      std::cerr << "intro: " << error.what() << '\n';  // a failed screenshot does not stop the show
    }
    return;
  }
  const bool ctrlBreak = IsCtrlBreak(key, modifiers);
  const std::optional<uint16_t> biosKey = ctrlBreak ? std::nullopt : BiosKeyCode(key, modifiers);
  if (!programRunning) {
    if (ctrlBreak || biosKey) endKeyPressed_ = true;
    return;
  }
  if (ctrlBreak) machine::Keyboard::PressBreak();
  if (biosKey && keyboard_ != nullptr) keyboard_->Type(*biosKey);
}

void WindowFrontEnd::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::cerr << "intro: " << SdlFailure("cannot switch fullscreen") << '\n';
    return;
  }
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  redrawNeeded_ = true;
}

void WindowFrontEnd::Upload(const machine::Vga& vga, bool cursorVisible) {
  const bool text = vga.InTextMode();
  SDL_Texture* texture = text ? textTexture_.get() : graphicsTexture_.get();
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    throw host::HostError(SdlFailure("cannot fill the window's texture"));
  }
  const Size size = text ? Size{textWidth, textHeight} : Size{graphicsWidth, graphicsHeight};
  const std::span bytes(static_cast<std::byte*>(pixels), static_cast<std::size_t>(pitch) * static_cast<std::size_t>(size.height));
  if (text) {
    RenderTextScreen(vga.Text(), cursorVisible, textPicture_);
    PackTexturePixels(textPicture_, bytes, static_cast<std::size_t>(pitch));
  } else {
    PackGraphicsPixels(vga.Pixels(), vga.Dac(), bytes, static_cast<std::size_t>(pitch));
  }
  SDL_UnlockTexture(texture);
  shownTexture_ = texture;
  shownSize_ = size;
  shownVga_ = vga;
  shownCursor_ = cursorVisible;
}

MonitorPicture WindowFrontEnd::ShownPicture() const {
  MonitorPicture picture;
  RenderMonitor(shownVga_, shownCursor_, picture);
  return picture;
}

void WindowFrontEnd::Draw() {
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  redrawNeeded_ = false;
  Size output;
  if (shownTexture_ == nullptr || SDL_GetRendererOutputSize(renderer, &output.width, &output.height) != 0) {
    SDL_RenderClear(renderer);
    return;
  }
  const Rect place = FitPicture(output, shownSize_, settings_.aspect);
  // Only the bars beside or above and below the picture need black: the picture covers the rest.
  const SDL_Rect bars[] = {
      {0, 0, place.x, output.height},
      {place.x + place.width, 0, output.width - place.x - place.width, output.height},
      {place.x, 0, place.width, place.y},
      {place.x, place.y + place.height, place.width, output.height - place.y - place.height},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
  const SDL_Rect destination{place.x, place.y, place.width, place.height};
  SDL_RenderCopy(renderer, shownTexture_, nullptr, &destination);
}

WindowFrontEnd::Pixels WindowFrontEnd::ReadBack() {
  Draw();
  Pixels read;
  if (SDL_GetRendererOutputSize(renderer_.get(), &read.size.width, &read.size.height) != 0) {
    throw host::HostError(SdlFailure("cannot measure the window"));
  }
  read.words.resize(static_cast<std::size_t>(read.size.width) * static_cast<std::size_t>(read.size.height));
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_XRGB8888, read.words.data(),
                           read.size.width * static_cast<int>(sizeof(uint32_t))) != 0) {
    throw host::HostError(SdlFailure("cannot read the window's pixels"));
  }
  return read;
}

std::filesystem::path WindowFrontEnd::TakeScreenshot() {
  std::error_code error;
  std::filesystem::create_directories(settings_.screenshotDirectory, error);
  if (error) {
    throw host::HostError(settings_.screenshotDirectory.string() + ": cannot make the screenshot folder: " +
                             error.message());
  }
  return SaveScreenshot(ShownPicture(), settings_.screenshotDirectory, nextScreenshotNumber_);
}

}  // namespace host
