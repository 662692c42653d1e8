// The window's settings as the command line gives them.
#pragma once

#include <filesystem>
#include <optional>

#include "host/picture/scaler.h"
#include "host/picture/picture_placement.h"

namespace host {

// --renderer: who draws the picture at the window's size. automatic: the GPU where a hardware
// OpenGL answers, else the processor; gpu: OpenGL even when a software rasterizer draws it.
enum class Renderer { automatic, gpu, cpu };

struct WindowSettings {
  PixelAspect aspect = PixelAspect::Monitor;
  bool fullscreen = false;  // start in desktop fullscreen
  bool exitAtEnd = false;   // close as soon as the program ends, instead of waiting for a key
  Scale scale = Scale::sharp;  // --scale: how the picture is drawn at the window's size and in screenshots
  std::filesystem::path screenshotDirectory = ".";  // where F12 writes; made when missing
  std::optional<int> display;  // --display: the monitor for the window and fullscreen, 0 the first
  Renderer renderer = Renderer::automatic;
};

}  // namespace host
