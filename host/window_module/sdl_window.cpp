// The window on SDL2: the window, its renderer and textures, fullscreen, the event pump.
#include "host/window_module/sdl_window.h"

#include "host/window_module/display_loss_watch.h"
#include "host/window_module/gl_renderer.h"
#include "host/window_module/window_icon.h"
#include "host/window_module/x11_queries.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/environment_variables.h"

namespace host::window_module {

namespace {

constexpr const char* windowTitle = "tarvolink";
constexpr int assumedHostRefreshRate = 60;  // when the display does not say

[[noreturn]] void Fail(const std::string& what) { throw WindowError(what + ": " + SDL_GetError()); }

bool Absolute(std::optional<std::string_view> path) { return path.value_or("").starts_with('/'); }

// Settings SDL's video takes before it starts. SIGINT stays the machine's Ctrl-Break: SDL must
// not turn it into a quit event. A Wayland display is reached through a socket named by an
// absolute WAYLAND_DISPLAY or inside XDG_RUNTIME_DIR (or handed over as WAYLAND_SOCKET); without
// any, Wayland's client library would only print its complaint on standard error before our own
// line, so SDL is told, unless the user named a driver, to try X11 alone.
void PrepareVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool waylandReachable = Absolute(Environment(EnvironmentVariable::WaylandDisplay)) ||
                                Absolute(Environment(EnvironmentVariable::XdgRuntimeDir)) ||
                                Environment(EnvironmentVariable::WaylandSocket).has_value();
  // Over the environment, where an empty SDL_VIDEODRIVER would otherwise win.
  if (!SetToSomething(EnvironmentVariable::SdlVideoDriver) && !waylandReachable) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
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
  return SoftwareRasterizer(reinterpret_cast<const char*>(name));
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
  if (renderer == nullptr || Environment(EnvironmentVariable::SdlRenderDriver).has_value() || !DrawsWithSoftwareGl(renderer)) {
    return renderer;
  }
  const int software = RenderDriverIndex("software");
  if (software < 0) return renderer;
  SDL_DestroyRenderer(renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's own framebuffer, not a GL texture
  return SDL_CreateRenderer(window, software, 0);
}

}  // namespace

void SetWindowIcon(SDL_Window* window, const uint32_t* words, int width, int height) {
  if (words == nullptr || width <= 0 || height <= 0) return;
  // SDL only reads the words (the surface is never drawn into), and copies them for the window.
  SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(words), width, height, 32,
                                                  width * static_cast<int>(sizeof(uint32_t)), 0x00FF0000u, 0x0000FF00u,
                                                  0x000000FFu, 0xFF000000u);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

struct SdlWindow::SdlVideo {
  explicit SdlVideo(void (*displayLost)(const char*)) {
    PrepareVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("cannot start the window's video");
    if (displayLost != nullptr) WatchForDisplayLoss(displayLost);  // before the window can be seen
  }
  ~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

void SdlWindow::WindowDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlWindow::RendererDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlWindow::TextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

bool SdlDisplayReachable() {
  const bool forced = SetToSomething(EnvironmentVariable::SdlVideoDriver);
  PrepareVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driverName = driver ? driver : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  // Unasked, SDL may settle for a bare console (KMS): that is no desktop.
  return forced || driverName == "x11" || driverName == "wayland";
}

int SdlDisplayCount() {
  PrepareVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  const int count = SDL_GetNumVideoDisplays();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  return count > 0 ? count : 0;
}

SdlWindow::SdlWindow(const IntroWindowSettings& settings)
    : aspect_(settings.aspect == INTRO_WINDOW_ASPECT_SQUARE ? PixelAspect::Square : PixelAspect::Monitor),
      video_(std::make_unique<SdlVideo>(settings.display_lost)) {
  const int display = settings.display >= 0 ? settings.display : 0;
  if (display >= SDL_GetNumVideoDisplays()) {
    throw WindowError("cannot open the window on display " + std::to_string(display) + ": there are " +
                      std::to_string(SDL_GetNumVideoDisplays()));
  }
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  const Size size = DefaultWindowSize(Size{usable.w, usable.h}, aspect_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Unasked, a renderer that SDL_RENDER_DRIVER names is the user's choice: SDL's, with the processor's pictures.
  const bool tryGl = settings.renderer == INTRO_WINDOW_RENDERER_GPU ||
                     (settings.renderer == INTRO_WINDOW_RENDERER_AUTO &&
                      !Environment(EnvironmentVariable::SdlRenderDriver).has_value());
  if (tryGl) flags |= SDL_WINDOW_OPENGL;
  // Desktop fullscreen fills the monitor the window is on: the one it opens centred on.
  const auto centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(display)));
  window_.reset(SDL_CreateWindow(windowTitle, centred, centred, size.width, size.height, flags));
  if (!window_ && tryGl) {
    if (settings.renderer == INTRO_WINDOW_RENDERER_GPU) Fail("cannot draw on the GPU: no OpenGL window");
    window_.reset(SDL_CreateWindow(windowTitle, centred, centred, size.width, size.height, flags & ~Uint32{SDL_WINDOW_OPENGL}));
  }
  if (!window_) Fail("cannot open the window");
  SetWindowIcon(window_.get(), settings.icon, settings.icon_width, settings.icon_height);

  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_OPENGL) != 0 && tryGl) {
    std::string whyNot;
    gl_ = GlRenderer::Open(window_.get(), aspect_, settings.renderer == INTRO_WINDOW_RENDERER_GPU, whyNot);
    if (!gl_ && settings.renderer == INTRO_WINDOW_RENDERER_GPU) throw WindowError("cannot draw on the GPU: " + whyNot);
  }
  if (!gl_) {
    renderer_.reset(CreateRenderer(window_.get()));
    if (!renderer_) Fail("cannot draw in the window");
    Draw();  // black until the first picture (OpenGL's is black from its start)
    SDL_RenderPresent(renderer_.get());
  }
  SDL_PumpEvents();  // the window mapped and placed, as the window system says
  NoteKeysHeld();
  // Switched once it is up, as F11 switches it: one way into fullscreen, with a window manager
  // or without.
  if (settings.fullscreen != 0) ToggleFullscreen();
}

std::bitset<SdlWindow::scancodes> SdlWindow::KeysDown() const {
  static_assert(scancodes == SDL_NUM_SCANCODES);
  std::bitset<scancodes> down;
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (int key = 0; key < count && static_cast<std::size_t>(key) < scancodes; ++key) {
    if (held[key] != 0) down.set(static_cast<std::size_t>(key));
  }
  // SDL never saw these go down: the window system's auto-repeat would bring them as presses.
  for (const int key : KeysDownOnTheServer(window_.get())) {
    if (key >= 0 && static_cast<std::size_t>(key) < scancodes) down.set(static_cast<std::size_t>(key));
  }
  return down;
}

void SdlWindow::NoteKeysHeld() { heldUnseen_ |= KeysDown(); }

SdlWindow::~SdlWindow() { Unlock(); }

SDL_Texture* SdlWindow::TextureOfSize(Size size) {
  for (const Texture& known : textures_) {
    if (known.size == size) return known.texture.get();
  }
  // A window drawn at its own size (a scale the GPU does not do) asks a size per window size it
  // had: the graphics and the text screen's textures stay, older sizes go.
  constexpr std::size_t texturesKept = 3;
  if (textures_.size() >= texturesKept) {
    const auto unused = std::find_if(textures_.begin(), textures_.end(),
                                     [&](const Texture& known) { return known.texture.get() != shownTexture_; });
    if (unused != textures_.end()) textures_.erase(unused);
  }
  std::unique_ptr<SDL_Texture, TextureDeleter> texture(
      SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
  if (!texture) Fail("cannot make the window's texture");
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  textures_.push_back(Texture{size, std::move(texture)});
  return textures_.back().texture.get();
}

IntroWindowCanvas SdlWindow::LendCanvas(Size size) {
  Unlock();
  if (size.width <= 0 || size.height <= 0) {
    throw WindowError("cannot lend a canvas of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                      " pixels");
  }
  if (gl_) {
    glCanvas_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    return IntroWindowCanvas{glCanvas_.data(), size.width, size.height, size.width};
  }
  SDL_Texture* texture = TextureOfSize(size);
  void* pixels = nullptr;
  int pitchBytes = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitchBytes) != 0) Fail("cannot fill the window's texture");
  if (pitchBytes % static_cast<int>(sizeof(uint32_t)) != 0) {
    SDL_UnlockTexture(texture);
    throw WindowError("cannot fill the window's texture: its rows are " + std::to_string(pitchBytes) + " bytes apart");
  }
  lentTexture_ = texture;
  lent_ = IntroWindowCanvas{static_cast<uint32_t*>(pixels), size.width, size.height,
                            pitchBytes / static_cast<int>(sizeof(uint32_t))};
  return lent_;
}

void SdlWindow::Unlock() {
  if (lentTexture_ == nullptr) return;
  SDL_UnlockTexture(lentTexture_);
  lentTexture_ = nullptr;
  lent_ = IntroWindowCanvas{};
}

void SdlWindow::Handed(std::size_t bytes) {
  ++picturesShown_;
  bytesHanded_ += bytes;
  largestHanded_ = std::max<uint64_t>(largestHanded_, bytes);
}

void SdlWindow::ShowIndexed(const IntroWindowIndexedPicture& picture) {
  if (!gl_) throw WindowError("cannot show an indexed picture: the window does not draw with OpenGL");
  Handed(gl_->ShowIndexed(picture));
}

void SdlWindow::Show(const IntroWindowPicture& picture) {
  if (gl_) {
    Handed(gl_->ShowWords(picture));
    return;
  }
  Handed(static_cast<std::size_t>(std::max(picture.width, 0)) * static_cast<std::size_t>(std::max(picture.height, 0)) *
         sizeof(uint32_t));
  if (lentTexture_ != nullptr && picture.words == lent_.words) {
    if (picture.width != lent_.width || picture.height != lent_.height || picture.pitch != lent_.pitch) {
      Unlock();
      throw WindowError("cannot show the canvas lent as another shape of picture");
    }
    shownTexture_ = lentTexture_;
    shownSize_ = Size{picture.width, picture.height};
    Unlock();  // drawn in place: nothing to copy
    Draw();
    SDL_RenderPresent(renderer_.get());
    return;
  }
  Unlock();
  if (picture.words == nullptr || picture.width <= 0 || picture.height <= 0 || picture.pitch < picture.width) {
    throw WindowError("cannot show a picture of " + std::to_string(picture.width) + " x " +
                      std::to_string(picture.height) + " pixels, " + std::to_string(picture.pitch) + " a row");
  }
  const Size size{picture.width, picture.height};
  SDL_Texture* texture = TextureOfSize(size);
  void* pixels = nullptr;
  int pitchBytes = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitchBytes) != 0) Fail("cannot fill the window's texture");
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * sizeof(uint32_t);
  const auto* from = reinterpret_cast<const std::byte*>(picture.words);
  const std::size_t fromPitch = static_cast<std::size_t>(picture.pitch) * sizeof(uint32_t);
  auto* to = static_cast<std::byte*>(pixels);
  const auto toPitch = static_cast<std::size_t>(pitchBytes);
  if (fromPitch == rowBytes && toPitch == rowBytes) {
    std::memcpy(to, from, rowBytes * static_cast<std::size_t>(picture.height));
  } else {
    for (int y = 0; y < picture.height; ++y, from += fromPitch, to += toPitch) std::memcpy(to, from, rowBytes);
  }
  SDL_UnlockTexture(texture);
  shownTexture_ = texture;
  shownSize_ = size;
  Draw();
  SDL_RenderPresent(renderer_.get());
}

void SdlWindow::Draw() {
  if (gl_) {
    gl_->Draw();
    return;
  }
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  Size output;
  if (shownTexture_ == nullptr || SDL_GetRendererOutputSize(renderer, &output.width, &output.height) != 0) {
    SDL_RenderClear(renderer);
    return;
  }
  const Rect place = FitPicture(output, shownSize_, aspect_);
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

std::optional<IntroWindowEvent> SdlWindow::NextEvent() {
  // SDL drops the release of a key it never saw pressed: such a key is forgotten once it is up.
  if (heldUnseen_.any()) heldUnseen_ &= KeysDown();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        return IntroWindowEvent{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0, 0};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return IntroWindowEvent{INTRO_WINDOW_EVENT_CLOSE, 0, 0, 0, 0};
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            return IntroWindowEvent{INTRO_WINDOW_EVENT_REDRAW, 0, 0, 0, 0};
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return IntroWindowEvent{INTRO_WINDOW_EVENT_DISPLAY_CHANGED, 0, 0, 0, 0};
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The window system replays, as presses, the keys held while the keyboard was
            // another window's (Esc still down from closing one): they are not this window's.
            NoteKeysHeld();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYUP:
        if (static_cast<std::size_t>(event.key.keysym.scancode) < scancodes) {
          heldUnseen_.reset(static_cast<std::size_t>(event.key.keysym.scancode));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.clicks == 2) {
          return IntroWindowEvent{INTRO_WINDOW_EVENT_DOUBLE_CLICK, 0, 0, 0, 0};
        }
        break;
      case SDL_MOUSEWHEEL: {
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) return IntroWindowEvent{INTRO_WINDOW_EVENT_WHEEL, notches, 0, 0, 0};
        break;
      }
      case SDL_KEYDOWN: {
        const auto scancode = static_cast<std::size_t>(event.key.keysym.scancode);
        if (scancode < scancodes && heldUnseen_.test(scancode)) break;
        const SDL_Keycode code = event.key.keysym.sym;
        const int32_t character = code >= 0x20 && code < 0x7F ? static_cast<int32_t>(code) : 0;
        return IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, event.key.keysym.scancode, event.key.keysym.mod,
                                event.key.repeat != 0 ? 1u : 0u, character};
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

void SdlWindow::WaitForEvent(std::chrono::milliseconds longest) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<std::chrono::milliseconds::rep>(longest.count(), 0)));
}

std::chrono::nanoseconds SdlWindow::HostFramePeriod() const {
  SDL_DisplayMode mode{};
  int rate = 0;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) rate = mode.refresh_rate;
  if (rate <= 0) rate = assumedHostRefreshRate;
  return std::chrono::nanoseconds(1'000'000'000 / rate);
}

bool SdlWindow::Fullscreen() const {
  return covers_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::ToggleFullscreen() {
  const bool fullscreen = Fullscreen();
  // With no window manager, a request for fullscreen reaches no one: the window keeps its size
  // while SDL takes the monitor's for it, and the picture is laid out for a size it does not have.
  if (covers_ || (!fullscreen && !WindowManagerRuns(window_.get()))) {
    Cover(!fullscreen);
  } else if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Fail("cannot switch fullscreen");
  }
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::Cover(bool covering) {
  SDL_Window* window = window_.get();
  if (covering) {
    SDL_Rect monitor{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &monitor) != 0) Fail("cannot switch fullscreen");
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.width, &windowed_.height);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, monitor.x, monitor.y);
    SDL_SetWindowSize(window, monitor.w, monitor.h);
  } else {
    SDL_SetWindowSize(window, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window, SDL_TRUE);
  }
  covers_ = covering;
}

void SdlWindow::SetTitle(const char* title) { SDL_SetWindowTitle(window_.get(), title); }

IntroWindowState SdlWindow::State() const {
  IntroWindowState state{};
  SDL_GetWindowSize(window_.get(), &state.width, &state.height);
  std::string_view name;
  SDL_RendererInfo info{};
  if (gl_) {
    const Size drawable = gl_->Drawable();
    state.drawableWidth = drawable.width;
    state.drawableHeight = drawable.height;
    state.gpu = 1;
    name = gl_->Name();
  } else {
    if (SDL_GetRendererOutputSize(renderer_.get(), &state.drawableWidth, &state.drawableHeight) != 0) {
      Fail("cannot measure the window");
    }
    if (SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name != nullptr) name = info.name;
  }
  name = name.substr(0, sizeof state.renderer_name - 1);
  std::copy(name.begin(), name.end(), state.renderer_name);
  state.fullscreen = Fullscreen() ? 1u : 0u;
  state.pictures_shown = picturesShown_;
  state.bytes_handed = bytesHanded_;
  state.largest_handed = largestHanded_;
  return state;
}

void SdlWindow::ReadBack(std::span<uint32_t> words) {
  Unlock();
  if (gl_) {
    gl_->ReadBack(words);
    return;
  }
  Draw();
  const IntroWindowState state = State();
  const auto needed = static_cast<std::size_t>(state.drawableWidth) * static_cast<std::size_t>(state.drawableHeight);
  if (words.size() < needed) {
    throw WindowError("cannot read the window's pixels: " + std::to_string(needed) + " words needed, " +
                      std::to_string(words.size()) + " given");
  }
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_XRGB8888, words.data(),
                           state.drawableWidth * static_cast<int>(sizeof(uint32_t))) != 0) {
    Fail("cannot read the window's pixels");
  }
}

}  // namespace host::window_module
