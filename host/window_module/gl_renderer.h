// The window's pictures drawn by OpenGL: the monitor's indices and colours uploaded as they are
// (64,000 bytes and the palette a graphics frame), and shaders that draw nearest, sharp and crt
// at the drawable's size from the processor's own tables, with the player's lines over them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/picture_placement.h"
#include "host/window_api/window_module_api.h"

struct SDL_Window;

namespace host::window_module {

struct GlFunctions;

// True for the names a software rasterizer gives GL_RENDERER (Mesa's llvmpipe, softpipe, swrast).
bool SoftwareRasterizer(std::string_view glRenderer);

class GlRenderer {
 public:
  // A GL context on `window` (made with SDL_WINDOW_OPENGL), OpenGL 3.3 core or else OpenGL ES 3.0,
  // with its shaders built. Null, with the reason in `whyNot`, when there is none, or when it is a
  // software rasterizer and `softwareToo` is false.
  static std::unique_ptr<GlRenderer> Open(SDL_Window* window, PixelAspect aspect, bool softwareToo,
                                          std::string& whyNot);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  const std::string& Name() const { return name_; }  // GL_RENDERER
  Size Drawable() const;

  // Each takes the picture into textures, draws it and presents it; they return the bytes of
  // pixels handed to GL for it.
  std::size_t ShowIndexed(const IntroWindowIndexedPicture& picture);
  std::size_t ShowWords(const IntroWindowPicture& picture);

  // Draws the last picture again (black before the first), without presenting it.
  void Draw();
  // Draws the last picture again and reads the drawable back as 0x00RRGGBB words, rows from the top.
  void ReadBack(std::span<uint32_t> words);

 private:
  struct Context;
  struct Texture;
  struct Program;
  struct Passes;

  GlRenderer(SDL_Window* window, PixelAspect aspect);
  std::size_t UploadPicture(const IntroWindowIndexedPicture& picture);
  std::size_t UploadChangedRows(Texture& texture, std::vector<uint8_t>& sent, const uint8_t* data, Size size,
                                int pixelBytes, unsigned internal, unsigned format);
  bool PackTextCells(const uint8_t* indices);
  void BindPicture();
  void UploadLook(const IntroWindowLook& look);
  void DrawIndexed(Size drawable, Rect place);
  void DrawCrt(Size drawable, Rect place);
  void Present();

  SDL_Window* window_;
  PixelAspect aspect_;
  std::unique_ptr<Context> context_;
  std::unique_ptr<GlFunctions> gl_;
  std::unique_ptr<Passes> passes_;
  std::string name_;

  enum class Shown { nothing, indexed, words };
  Shown shown_ = Shown::nothing;
  Size pictureSize_;                 // the indices' or the words' size
  std::vector<uint8_t> indices_;     // as uploaded, to send only the rows that change
  bool textCells_ = false;           // the picture went as the text screen's cells
  std::vector<uint8_t> packedColours_, packedBits_;  // the cells of the latest picture
  std::vector<uint8_t> sentColours_, sentBits_;      // as uploaded
  std::vector<uint8_t> palette_;     // likewise
  std::vector<uint32_t> packedWords_;  // a finished picture's rows back to back
  uint32_t lookScale_ = INTRO_WINDOW_SCALE_NEAREST;
  uint64_t lookGeneration_ = 0;
  bool lookTaken_ = false;
  Size lookSource_, lookOutput_;     // the sizes the uploaded tables are for
  int columnTaps_ = 0, rowTaps_ = 0;
  bool masked_ = false;
  std::vector<float> glowAcross_, glowDown_;
  float glowStrength_ = 0;
  bool overlayShown_ = false;
  Rect overlayArea_;                 // in the picture's place, output pixels
  int overlayScale_ = 1;
};

}  // namespace host::window_module
