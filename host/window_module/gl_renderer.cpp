// OpenGL drawing of the window's pictures: a context, its textures and framebuffers, the shaders
// of host/shaders/ and the passes each scale runs.
#include "host/window_module/gl_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/shaders/shader_sources.h"
#include "host/window_module/gl_functions.h"
#include "host/window_module/window_error.h"

namespace host::window_module {

namespace {

// The version line each kind of context takes; ES also needs every precision said.
constexpr std::string_view coreVersion = "#version 330 core\n";
constexpr std::string_view esVersion =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp usampler2D;\n"
    "precision highp isampler2D;\nprecision highp sampler2D;\n";

// Texture units, one a role, the same in every program.
enum Unit : GLint {
  // The enumerators run from 0 to 12, and that value is both the GL unit a texture is bound to and
  // the number a sampler uniform is given. ES 3.0 guarantees a fragment shader 16 units, so there
  // is room for three more before that floor is reached.
  indicesUnit, paletteUnit, columnFirstUnit, columnWeightUnit, rowFirstUnit, rowWeightUnit, lineGainUnit,
  maskGainUnit, passInputUnit, overlayUnit, wordsUnit, cellColoursUnit, cellBitsUnit,
};
struct SamplerRole {
  const char* name;
  GLint unit;
};
// "blurred" and "glowing" share one unit because no pass reads both: the downward glow reads the
// first and the shading pass the second. A new sampler needs its row here, otherwise it stays at
// GL's default, unit 0, where the indices are.
constexpr SamplerRole samplerRoles[] = {
    {"indices", indicesUnit},           {"palette", paletteUnit},     {"columnFirst", columnFirstUnit},
    {"columnWeight", columnWeightUnit}, {"rowFirst", rowFirstUnit},   {"rowWeight", rowWeightUnit},
    {"lineGain", lineGainUnit},         {"maskGain", maskGainUnit},   {"blurred", passInputUnit},
    {"glowing", passInputUnit},      {"overlay", overlayUnit},
    {"words", wordsUnit},               {"cellColours", cellColoursUnit}, {"cellBits", cellBitsUnit},
};

// UploadLook refuses a kernel longer than this, so SetKernel never sends more weights than the
// shaders have room for.
constexpr int kernelRoom = 32;  // the shaders' glow kernels hold this many weights

[[noreturn]] void Fail(const std::string& what) { throw WindowError(what); }

}  // namespace

// Matches any part of the name, with case counting: "llvmpipe (LLVM, 256 bits)" is a software
// rasterizer, "LLVMpipe" would not be.
bool SoftwareRasterizer(std::string_view glRenderer) {
  for (const std::string_view rasterizer : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (glRenderer.find(rasterizer) != std::string_view::npos) return true;
  }
  return false;
}

// GlRenderer declares its context before its function table and passes. Members are destroyed in
// reverse order, so the context goes last, after everything that needs it for its own deletion.
struct GlRenderer::Context {
  SDL_GLContext context = nullptr;
  bool es = false;
  ~Context() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
  }
};

// A texture of one format, allocated at its first size and again only when that changes.
struct GlRenderer::Texture {
  // Borrowed from the renderer's gl_, and set by Open before the first upload; it must outlive the
  // texture, whose destructor calls through it.
  const GlFunctions* gl = nullptr;
  GLuint id = 0;
  Size size;
  GLenum internalFormat = 0;

  ~Texture() {
    if (id != 0) gl->glDeleteTextures(1, &id);
  }
  // Leaves `unit` as the active one, so a later plain glBindTexture would land there. A texture
  // never uploaded has id 0, and binding it merely empties the unit.
  void Bind(GLint unit) const {
    gl->glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl->glBindTexture(GL_TEXTURE_2D, id);
  }
  // Rows [firstRow, firstRow + rows) of `pixels` (the whole texture's rows), allocating first
  // when the size or format is new (then every row is sent).
  void Upload(Size newSize, GLenum internal, GLenum format, GLenum type, const void* pixels, std::size_t rowBytes,
              int firstRow, int rows) {
    // Uploading has to bind the texture somewhere. The pass input's unit is the one sacrificed, so
    // the bindings of the other roles survive, and a pass that reads this unit must bind its input
    // after any upload.
    gl->glActiveTexture(GL_TEXTURE0 + passInputUnit);
    if (id == 0) {
      gl->glGenTextures(1, &id);
      gl->glBindTexture(GL_TEXTURE_2D, id);
      // Integer and float textures are complete only without filtering; texelFetch reads them.
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl->glBindTexture(GL_TEXTURE_2D, id);
    // GL's default alignment of 4 would expect padded rows: an index picture 321 pixels wide would
    // be read as 324 bytes a row and come out slanted.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new size or format replaces the whole storage, so the row range is ignored and `pixels`
    // must hold the full picture. Null is allowed here and only reserves the storage, which is how
    // the crt planes are made.
    if (newSize != size || internal != internalFormat) {
      size = newSize;
      internalFormat = internal;
      gl->glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), size.width, size.height, 0, format, type, pixels);
      return;
    }
    // The null test is what makes DrawCrt's repeated calls cheap: with an unchanged size its
    // planes are already allocated and there is nothing to send.
    if (rows <= 0 || pixels == nullptr) return;
    // `pixels` points at row 0, not at the first changed row. With 320-byte rows and firstRow 10
    // the data starts 3,200 bytes in. The rows must lie back to back, as no row length is given to
    // GL.
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, size.width, rows, format, type,
                        static_cast<const std::byte*>(pixels) + static_cast<std::size_t>(firstRow) * rowBytes);
  }
  void UploadAll(Size newSize, GLenum internal, GLenum format, GLenum type, const void* pixels, std::size_t rowBytes) {
    Upload(newSize, internal, format, type, pixels, rowBytes, 0, newSize.height);
  }
};

// One shader program and the uniforms it is given by name.
struct GlRenderer::Program {
  const GlFunctions* gl = nullptr;
  GLuint id = 0;
  ~Program() {
    if (id != 0) gl->glDeleteProgram(id);
  }
  // A name the program does not use gives -1, which the glUniform calls ignore without an error.
  // That lets the drawing code set the same group of uniforms on each program. The setters below
  // write to the program in use, not to `id`, so glUseProgram must come first.
  GLint At(const char* name) const { return gl->glGetUniformLocation(id, name); }
  void Set(const char* name, int value) const { gl->glUniform1i(At(name), value); }
  void Set(const char* name, float value) const { gl->glUniform1f(At(name), value); }
  void Set(const char* name, Size size) const { gl->glUniform2i(At(name), size.width, size.height); }
  void Set(const char* name, Rect rect) const { gl->glUniform4i(At(name), rect.x, rect.y, rect.width, rect.height); }
  // Only kernel.size() weights are written; those behind them keep their earlier values. The count
  // therefore has to be set along with the kernel, as DrawCrt does.
  void SetKernel(const char* name, const std::vector<float>& kernel) const {
    gl->glUniform1fv(At(name), static_cast<GLsizei>(kernel.size()), kernel.data());
  }
};

// Destroying this frees its programs and textures through their own destructors. The vertex array
// and the framebuffer are bare ids, which ~GlRenderer deletes by hand.
struct GlRenderer::Passes {
  Program nearest, sharp, words, glowAcross, glowDown, shade, overlay;
  // Holds no attributes, but a core context refuses to draw without one bound. Open binds it once
  // and it stays bound.
  GLuint vertexArray = 0;
  Texture indices, cellColours, cellBits, palette, columnFirst, columnWeight, rowFirst, rowWeight, lineGain, maskGain, overlayPixels,
      wordPixels;
  Texture blurred, glowing;  // the crt passes' float planes
  GLuint framebuffer = 0;          // the one framebuffer the passes into textures share
};

namespace {

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// GL's log, cut at 2,047 characters; the zeroed buffer keeps the message terminated even when GL
// writes nothing.
GLuint Compile(const GlFunctions& gl, GLenum kind, const std::string& text, std::string_view name) {
  const GLuint shader = gl.glCreateShader(kind);
  const char* source = text.c_str();
  gl.glShaderSource(shader, 1, &source, nullptr);
  gl.glCompileShader(shader);
  GLint compiled = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == 0) {
    std::array<char, 2048> log{};
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    gl.glDeleteShader(shader);
    Fail("cannot compile the shader " + std::string(name) + ": " + log.data());
  }
  return shader;
}

}  // namespace

GlRenderer::GlRenderer(SDL_Window* window, PixelAspect aspect)
    : window_(window), aspect_(aspect), context_(std::make_unique<Context>()), gl_(std::make_unique<GlFunctions>()) {}

// passes_ is still null when Open gave up early, and then there may be no GL functions to call, so
// everything here depends on it.
GlRenderer::~GlRenderer() {
  if (passes_ != nullptr) {
    if (passes_->framebuffer != 0) gl_->glDeleteFramebuffers(1, &passes_->framebuffer);
    if (passes_->vertexArray != 0) gl_->glDeleteVertexArrays(1, &passes_->vertexArray);
    passes_.reset();  // its textures and programs, while the context is still there
  }
}

// Tries a context, loads the functions, rejects software drawing unless it is wanted, then builds
// the programs. A context that will not do gives null, which lets SdlWindow fall back to SDL's
// renderer; a shader that does not compile or link throws WindowError instead.
std::unique_ptr<GlRenderer> GlRenderer::Open(SDL_Window* window, PixelAspect aspect, bool softwareToo,
                                             std::string& whyNot) {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(window, aspect));
  Context& context = *renderer->context_;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  context.context = SDL_GL_CreateContext(window);
  // The attributes must be set again before the second attempt, as SDL reads them when it creates
  // the context. `es` then selects the other version line for the shaders.
  if (context.context == nullptr) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    context.context = SDL_GL_CreateContext(window);
    context.es = true;
  }
  if (context.context == nullptr) {
    whyNot = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
    // The attributes are global to SDL. Left as they are, they would also apply to a context that
    // SDL's own renderer makes after this one was refused.
    SDL_GL_ResetAttributes();
    return nullptr;
  }
  // Needs the context to be current, which SDL_GL_CreateContext has seen to. An empty answer means
  // that nothing is missing.
  const std::string missing = renderer->gl_->Load();
  if (!missing.empty()) {
    whyNot = "the OpenGL context has no " + missing;
    // Deletes the context now, before the caller puts another renderer on the same window. The
    // reason has to be written first wherever it quotes name_, as the software refusal below does.
    renderer.reset();
    SDL_GL_ResetAttributes();
    return nullptr;
  }
  const GlFunctions& gl = *renderer->gl_;
  const auto* name = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
  renderer->name_ = name != nullptr ? name : "an unnamed renderer";
  if (!softwareToo && SoftwareRasterizer(renderer->name_)) {
    whyNot = "OpenGL is drawn by a software rasterizer (" + renderer->name_ + ")";
    renderer.reset();
    SDL_GL_ResetAttributes();
    return nullptr;
  }
  // Presenting waits for the display's refresh where the driver allows it; otherwise the swap
  // happens at once.
  if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);

  // Declared after `renderer`, so if a build throws, the programs made so far are destroyed first,
  // while the context still exists.
  auto passes = std::make_unique<Passes>();
  const std::string version(context.es ? esVersion : coreVersion);
  const std::string vertexText = version + std::string(shaders::ShaderText("picture.vert"));
  const std::string common(shaders::ShaderText("common.glsl"));
  // Compiles both stages, links them and assigns the sampler units. program.gl is set before
  // anything can fail, because the destructor needs it to delete a program whose link failed.
  const auto build = [&](Program& program, std::string_view file) {
    program.gl = &gl;
    const GLuint vertex = Compile(gl, GL_VERTEX_SHADER, vertexText, "picture.vert");
    // The version line must come first, as GLSL allows nothing but comments and blanks before it;
    // the shared text follows, so that the pass's own text can use it.
    const GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, version + common + std::string(shaders::ShaderText(file)), file);
    program.id = gl.glCreateProgram();
    gl.glAttachShader(program.id, vertex);
    gl.glAttachShader(program.id, fragment);
    gl.glLinkProgram(program.id);
    // Attached shaders are only marked here; GL frees them together with the program.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    GLint linked = 0;
    gl.glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    if (linked == 0) {
      std::array<char, 2048> log{};
      gl.glGetProgramInfoLog(program.id, static_cast<GLsizei>(log.size()), nullptr, log.data());
      Fail("cannot link the shader " + std::string(file) + ": " + log.data());
    }
    // Sampler units are part of the program's state, so setting them once is enough: drawing only
    // has to bind textures to the agreed units.
    gl.glUseProgram(program.id);
    for (const SamplerRole& role : samplerRoles) {
      const GLint at = program.At(role.name);
      if (at >= 0) gl.glUniform1i(at, role.unit);
    }
  };
  build(passes->nearest, "nearest.frag");
  build(passes->sharp, "sharp.frag");
  build(passes->words, "words.frag");
  build(passes->glowAcross, "crt_glow_across.frag");
  build(passes->glowDown, "crt_glow_down.frag");
  build(passes->shade, "crt_shade.frag");
  build(passes->overlay, "overlay.frag");
  // Lists all the textures of Passes. One added there but not here would have a null `gl` and
  // crash at its first upload.
  for (Texture* texture : {&passes->indices, &passes->cellColours, &passes->cellBits, &passes->palette, &passes->columnFirst, &passes->columnWeight,
                           &passes->rowFirst, &passes->rowWeight, &passes->lineGain, &passes->maskGain,
                           &passes->overlayPixels, &passes->wordPixels, &passes->blurred, &passes->glowing}) {
    texture->gl = &gl;
  }
  gl.glGenVertexArrays(1, &passes->vertexArray);
  gl.glBindVertexArray(passes->vertexArray);
  gl.glGenFramebuffers(1, &passes->framebuffer);
  renderer->passes_ = std::move(passes);
  // Nothing is shown yet, so this only clears, and the window is black until the first picture.
  renderer->Draw();
  renderer->Present();
  return renderer;
}

// In pixels, which on a high-DPI display can be more than the window's size in screen units.
Size GlRenderer::Drawable() const {
  Size size;
  SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
  return size;
}

void GlRenderer::Present() { SDL_GL_SwapWindow(window_); }

namespace {

// The text screen: 80 × 25 cells of 8 × 16 pixels.
constexpr int textScreenWidth = 640, textScreenHeight = 400, cellWidth = 8, cellHeight = 16;

}  // namespace

// The rows of `data` that differ from `sent` (what the texture holds), into the texture; all of
// them when its size is new. Returns the bytes handed over.
std::size_t GlRenderer::UploadChangedRows(Texture& texture, std::vector<uint8_t>& sent, const uint8_t* data, Size size,
                                          int pixelBytes, GLenum internal, GLenum format) {
  // Sends one run of rows, from the first that differs to the last, including equal rows between.
  // For 320 x 200 indices with changes in rows 50 and 60 that is 11 rows, 3,520 bytes of 64,000.
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(pixelBytes);
  const std::size_t count = rowBytes * static_cast<std::size_t>(size.height);
  int firstRow = 0, lastRow = size.height - 1;
  // Rows are compared only while `sent` truly mirrors the texture. When it does not, both ends
  // stay put and the whole picture goes, matching what Upload does for a new size.
  if (texture.size == size && texture.internalFormat == internal && sent.size() == count) {
    const auto same = [&](int row) {
      const std::size_t at = static_cast<std::size_t>(row) * rowBytes;
      return std::memcmp(sent.data() + at, data + at, rowBytes) == 0;
    };
    while (firstRow <= lastRow && same(firstRow)) ++firstRow;
    while (lastRow >= firstRow && same(lastRow)) --lastRow;
  }
  // The ends have passed each other, so no row differs and GL is not called.
  if (firstRow > lastRow) return 0;
  sent.assign(data, data + count);
  texture.Upload(size, internal, format, GL_UNSIGNED_BYTE, sent.data(), rowBytes, firstRow, lastRow - firstRow + 1);
  return static_cast<std::size_t>(lastRow - firstRow + 1) * rowBytes;
}

// The text screen as cells of two colours, when every cell has no more (the text screen's
// renderer draws a cell in its foreground and background alone, the cursor in the foreground):
// 36,000 bytes instead of 256,000.
bool GlRenderer::PackTextCells(const uint8_t* indices) {
  constexpr int columns = textScreenWidth / cellWidth, rows = textScreenHeight / cellHeight;
  packedColours_.resize(static_cast<std::size_t>(columns * rows * 2));
  packedBits_.resize(static_cast<std::size_t>(columns * textScreenHeight));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint8_t* cell = indices + static_cast<std::ptrdiff_t>(row * cellHeight) * textScreenWidth + column * cellWidth;
      // The top-left pixel decides which colour counts as unset, whether it is background or not.
      // If it belongs to a glyph, the bits are inverted and the two colours swapped, and the cell
      // looks the same.
      const uint8_t unset = cell[0];
      int set = -1;  // the other colour, once seen
      for (int y = 0; y < cellHeight; ++y) {
        uint8_t bits = 0;
        for (int x = 0; x < cellWidth; ++x) {
          const uint8_t index = cell[y * textScreenWidth + x];
          if (index == unset) continue;
          if (set < 0) set = index;
          if (index != set) return false;  // a third colour: not a text screen's cell
          // The leftmost pixel is the highest bit: with only x = 1 and x = 2 in the other colour,
          // the byte is 0x40 | 0x20 = 0x60.
          bits = static_cast<uint8_t>(bits | (0x80 >> x));
        }
        // One byte per cell and pixel row, 80 to a row: cell row 1, y 2, column 3 goes to 18 * 80
        // + 3 = 1443.
        packedBits_[static_cast<std::size_t>((row * cellHeight + y) * columns + column)] = bits;
      }
      const std::size_t at = static_cast<std::size_t>(2 * (row * columns + column));
      // The colour of the 1 bits comes first, that of the 0 bits second. A cell of one colour has
      // no 1 bits, and gets that colour twice.
      packedColours_[at] = static_cast<uint8_t>(set < 0 ? unset : set);
      packedColours_[at + 1] = unset;
    }
  }
  return true;
}

// Takes 8-bit indices without gaps between rows and a palette of 256 three-byte colours. Cells and
// plain indices have separate textures and separate sent copies, so switching between the two
// forms still compares with what each texture holds.
std::size_t GlRenderer::UploadPicture(const IntroWindowIndexedPicture& picture) {
  if (picture.indices == nullptr || picture.palette == nullptr || picture.width <= 0 || picture.height <= 0) {
    Fail("cannot show an indexed picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
         " pixels");
  }
  Passes& passes = *passes_;
  const Size size{picture.width, picture.height};
  std::size_t handed = 0;
  // Only the rows that changed: the text screen's cursor blinks in two of its rows.
  textCells_ = size == Size{textScreenWidth, textScreenHeight} && PackTextCells(picture.indices);
  if (textCells_) {
    constexpr Size cells{textScreenWidth / cellWidth, textScreenHeight / cellHeight};
    handed += UploadChangedRows(passes.cellColours, sentColours_, packedColours_.data(), cells, 2, GL_RG8UI,
                                GL_RG_INTEGER);
    handed += UploadChangedRows(passes.cellBits, sentBits_, packedBits_.data(), Size{cells.width, textScreenHeight}, 1,
                                GL_R8UI, GL_RED_INTEGER);
  } else {
    handed += UploadChangedRows(passes.indices, indices_, picture.indices, size, 1, GL_R8UI, GL_RED_INTEGER);
  }
  constexpr std::size_t paletteBytes = 256 * 3;
  // The size is tested first because palette_ is empty before the first picture, when there is
  // nothing to compare.
  if (palette_.size() != paletteBytes || std::memcmp(palette_.data(), picture.palette, paletteBytes) != 0) {
    palette_.assign(picture.palette, picture.palette + paletteBytes);
    passes.palette.UploadAll(Size{256, 1}, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, palette_.data(), paletteBytes);
    handed += paletteBytes;
  }
  // The size in pixels even when cells were sent; placing the picture and matching the look's
  // tables rely on it.
  pictureSize_ = size;
  shown_ = Shown::indexed;
  return handed;
}

void GlRenderer::UploadLook(const IntroWindowLook& look) {
  // The generation alone decides: tables changed under the same number are not noticed, so the
  // caller must give each new set a new one.
  if (lookTaken_ && look.generation == lookGeneration_) return;
  const auto check = [](const IntroWindowAxis& axis, const char* which) {
    if (axis.output_size <= 0 || axis.taps <= 0 || axis.first == nullptr || axis.weight == nullptr) {
      Fail(std::string("cannot draw the picture: its ") + which + " have no table");
    }
  };
  lookScale_ = look.scale;
  lookGeneration_ = look.generation;
  lookTaken_ = true;
  if (look.scale == INTRO_WINDOW_SCALE_NEAREST) return;
  check(look.columns, "columns");
  check(look.rows, "rows");
  Passes& passes = *passes_;
  // `first` becomes one integer per output pixel. `weight` becomes a row per tap: with 1,280
  // outputs and 3 taps it is 1280 x 3 floats, and the weight of tap t for output x lies at t *
  // 1280 + x.
  const auto axis = [](const IntroWindowAxis& a, Texture& first, Texture& weight) {
    const auto size = static_cast<std::size_t>(a.output_size);
    first.UploadAll(Size{a.output_size, 1}, GL_R32I, GL_RED_INTEGER, GL_INT, a.first, size * sizeof(int32_t));
    weight.UploadAll(Size{a.output_size, a.taps}, GL_R32F, GL_RED, GL_FLOAT, a.weight, size * sizeof(float));
  };
  axis(look.columns, passes.columnFirst, passes.columnWeight);
  axis(look.rows, passes.rowFirst, passes.rowWeight);
  // Draw compares these with the picture and its place, so tables made for another size are not
  // used.
  lookSource_ = Size{look.columns.source_size, look.rows.source_size};
  lookOutput_ = Size{look.columns.output_size, look.rows.output_size};
  columnTaps_ = look.columns.taps;
  rowTaps_ = look.rows.taps;
  if (look.scale != INTRO_WINDOW_SCALE_CRT) return;
  if (look.line_gain == nullptr || look.glow_across == nullptr || look.glow_down == nullptr ||
      look.glow_across_size < 1 || look.glow_across_size > kernelRoom || look.glow_down_size < 1 ||
      look.glow_down_size > kernelRoom) {
    Fail("cannot draw the crt look: its tables are missing or its glow is wider than " + std::to_string(kernelRoom));
  }
  const auto width = static_cast<std::size_t>(look.columns.output_size);
  passes.lineGain.UploadAll(Size{look.rows.output_size, 1}, GL_R32F, GL_RED, GL_FLOAT, look.line_gain,
                            static_cast<std::size_t>(look.rows.output_size) * sizeof(float));
  // The mask is optional, unlike the line gain and glow kernels. Without it the texture may hold
  // an earlier mask, which is why the shader is told through "masked".
  masked_ = look.mask_gain != nullptr;
  if (masked_) {
    passes.maskGain.UploadAll(Size{look.columns.output_size, 3}, GL_R32F, GL_RED, GL_FLOAT, look.mask_gain,
                              width * sizeof(float));
  }
  // Copied because the kernels are uniforms set again at each crt draw, which can come long after
  // this call, for instance on a redraw.
  glowAcross_.assign(look.glow_across, look.glow_across + look.glow_across_size);
  glowDown_.assign(look.glow_down, look.glow_down + look.glow_down_size);
  glowStrength_ = look.glow_strength;
}

std::size_t GlRenderer::ShowIndexed(const IntroWindowIndexedPicture& picture) {
  std::size_t handed = UploadPicture(picture);
  if (picture.look != nullptr) {
    UploadLook(*picture.look);
  } else {
    // Forgetting the look makes the next one upload even if its generation is the one last taken.
    lookScale_ = INTRO_WINDOW_SCALE_NEAREST;
    lookTaken_ = false;
  }
  overlayShown_ = picture.overlay != nullptr && picture.overlay_width > 0 && picture.overlay_height > 0;
  if (overlayShown_) {
    overlayScale_ = std::max(picture.overlay_scale, 1);
    // The area is in output pixels relative to the picture's corner: 200 x 50 at scale 2 covers
    // 400 x 100.
    overlayArea_ = Rect{picture.overlay_x, picture.overlay_y, picture.overlay_width * overlayScale_,
                        picture.overlay_height * overlayScale_};
    const auto rowBytes = static_cast<std::size_t>(picture.overlay_width) * sizeof(uint32_t);
    passes_->overlayPixels.UploadAll(Size{picture.overlay_width, picture.overlay_height}, GL_RGBA8, GL_RGBA,
                                     GL_UNSIGNED_BYTE, picture.overlay, rowBytes);
    handed += rowBytes * static_cast<std::size_t>(picture.overlay_height);
  }
  Draw();
  Present();
  return handed;
}

std::size_t GlRenderer::ShowWords(const IntroWindowPicture& picture) {
  if (picture.words == nullptr || picture.width <= 0 || picture.height <= 0 || picture.pitch < picture.width) {
    Fail("cannot show a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
         " pixels, " + std::to_string(picture.pitch) + " a row");
  }
  const Size size{picture.width, picture.height};
  const auto rowBytes = static_cast<std::size_t>(picture.width) * sizeof(uint32_t);
  const uint32_t* words = picture.words;
  if (picture.pitch != picture.width) {  // rows `pitch` apart: put back to back first
    packedWords_.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
      std::memcpy(packedWords_.data() + static_cast<std::ptrdiff_t>(y) * picture.width,
                  picture.words + static_cast<std::ptrdiff_t>(y) * picture.pitch, rowBytes);
    }
    words = packedWords_.data();
  }
  // GL takes the bytes in memory order, so on a little-endian machine a 0x00RRGGBB word puts its
  // blue into the texture's red channel.
  passes_->wordPixels.UploadAll(size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, words, rowBytes);
  pictureSize_ = size;
  shown_ = Shown::words;
  // With no sent copy left, the next plain indexed picture uploads all its rows.
  indices_.clear();
  overlayShown_ = false;
  Draw();
  Present();
  return rowBytes * static_cast<std::size_t>(picture.height);
}

// Clears the whole drawable, fits the picture into it, runs the passes for the current scale and
// lays the overlay on top. It works from the state the Show methods left, so it can be repeated at
// any window size.
void GlRenderer::Draw() {
  const GlFunctions& gl = *gl_;
  const Size drawable = Drawable();
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glViewport(0, 0, drawable.width, drawable.height);
  gl.glDisable(GL_BLEND);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  if (shown_ == Shown::nothing || drawable.width <= 0 || drawable.height <= 0) return;
  const Rect place = FitPicture(drawable, pictureSize_, aspect_);
  if (place.width <= 0 || place.height <= 0) return;
  // Draws one rectangle as a strip of two triangles. "rowsFromTop" is 1 for the window, whose GL
  // rows count from the bottom, and 0 for a texture.
  const auto run = [&](const Program& program, Size target, Rect area, bool window) {
    gl.glUseProgram(program.id);
    program.Set("area", area);
    program.Set("targetSize", target);
    program.Set("rowsFromTop", window ? 1 : 0);
    program.Set("sourceSize", pictureSize_);
    program.Set("textCells", textCells_ ? 1 : 0);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  if (shown_ == Shown::words) {
    passes_->wordPixels.Bind(wordsUnit);
    run(passes_->words, drawable, place, true);
    return;
  }
  BindPicture();
  // After a resize the old tables no longer fit: made for 960 x 720 while the place is now 1280 x
  // 960, they are passed over and the picture is drawn nearest until a matching look arrives.
  const bool tablesFit = lookTaken_ && lookSource_ == pictureSize_ && lookOutput_ == Size{place.width, place.height};
  if (lookScale_ == INTRO_WINDOW_SCALE_CRT && tablesFit) {
    DrawCrt(drawable, place);
  } else if (lookScale_ == INTRO_WINDOW_SCALE_SHARP && tablesFit) {
    passes_->columnFirst.Bind(columnFirstUnit);
    passes_->columnWeight.Bind(columnWeightUnit);
    passes_->rowFirst.Bind(rowFirstUnit);
    passes_->rowWeight.Bind(rowWeightUnit);
    gl.glUseProgram(passes_->sharp.id);
    passes_->sharp.Set("columnTaps", columnTaps_);
    passes_->sharp.Set("rowTaps", rowTaps_);
    run(passes_->sharp, drawable, place, true);
  } else {
    run(passes_->nearest, drawable, place, true);
  }
  if (overlayShown_) {
    gl.glEnable(GL_BLEND);
    // Expects colours already multiplied by their alpha. A channel of 0.5 at alpha 0.5 over 1.0
    // gives 0.5 + 1.0 * (1 - 0.5) = 1.0.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    passes_->overlayPixels.Bind(overlayUnit);
    gl.glUseProgram(passes_->overlay.id);
    passes_->overlay.Set("overlayScale", overlayScale_);
    run(passes_->overlay, drawable,
        Rect{place.x + overlayArea_.x, place.y + overlayArea_.y, overlayArea_.width, overlayArea_.height}, true);
    gl.glDisable(GL_BLEND);
  }
}

// Binds both forms of the picture, cells and indices; "textCells" tells the shader which one is
// current.
void GlRenderer::BindPicture() {
  passes_->indices.Bind(indicesUnit);
  passes_->cellColours.Bind(cellColoursUnit);
  passes_->cellBits.Bind(cellBitsUnit);
  passes_->palette.Bind(paletteUnit);
}

// Two glow passes at the picture's own size, then one into the window at the drawable's. Draw
// calls it only when the tables match `place`.
void GlRenderer::DrawCrt(Size drawable, Rect place) {
  const GlFunctions& gl = *gl_;
  Passes& passes = *passes_;
  const auto intoTexture = [&](Texture& target, Size size) {
    // Must precede the attachment, since the texture has no id until its first upload.
    target.UploadAll(size, GL_RGBA32F, GL_RGBA, GL_FLOAT, nullptr, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, passes.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id, 0);
    // Float textures are not drawable in every ES 3.0 context. The window's framebuffer is bound
    // again before throwing, so that later drawing does not go into the texture.
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
      Fail("cannot draw the crt look: this OpenGL cannot draw into float textures");
    }
    gl.glViewport(0, 0, size.width, size.height);
  };
  // Unlike the helper in Draw it does not select the program: the caller has already done so to
  // set the pass's own uniforms.
  const auto run = [&](const Program& program, Size target, Rect area, bool window) {
    program.Set("area", area);
    program.Set("targetSize", target);
    program.Set("rowsFromTop", window ? 1 : 0);
    program.Set("sourceSize", pictureSize_);
    program.Set("textCells", textCells_ ? 1 : 0);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  };
  const Size source = pictureSize_;
  const Rect whole{0, 0, source.width, source.height};
  // The glow: across into `blurred`, down into `glowing`.
  intoTexture(passes.blurred, source);
  gl.glUseProgram(passes.glowAcross.id);
  passes.glowAcross.SetKernel("glowAcross", glowAcross_);
  passes.glowAcross.Set("glowAcrossSize", static_cast<int>(glowAcross_.size()));
  BindPicture();
  run(passes.glowAcross, source, whole, false);

  // Attaching `glowing` also detaches `blurred` from the shared framebuffer, so the next pass can
  // read it; a texture must not be read while it is drawn into.
  intoTexture(passes.glowing, source);
  gl.glUseProgram(passes.glowDown.id);
  passes.glowDown.SetKernel("glowDown", glowDown_);
  passes.glowDown.Set("glowDownSize", static_cast<int>(glowDown_.size()));
  passes.glowDown.Set("glowStrength", glowStrength_);
  // Has to follow intoTexture, whose upload left `glowing` on this same unit.
  passes.blurred.Bind(passInputUnit);
  run(passes.glowDown, source, whole, false);

  // Across and down, shaded, into the window: the taps across done where each row is drawn,
  // which saves a pass (each a wait for the whole of the one before).
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The glow passes set the viewport to the picture's size, which would squeeze the result into a
  // corner of the window.
  gl.glViewport(0, 0, drawable.width, drawable.height);
  gl.glUseProgram(passes.shade.id);
  passes.shade.Set("columnTaps", columnTaps_);
  passes.shade.Set("rowTaps", rowTaps_);
  passes.shade.Set("masked", masked_ ? 1 : 0);
  // Only this unit has changed hands since BindPicture, so the indices, cells and palette are
  // still bound for the shading pass.
  passes.glowing.Bind(passInputUnit);
  passes.columnFirst.Bind(columnFirstUnit);
  passes.columnWeight.Bind(columnWeightUnit);
  passes.rowFirst.Bind(rowFirstUnit);
  passes.rowWeight.Bind(rowWeightUnit);
  passes.lineGain.Bind(lineGainUnit);
  passes.maskGain.Bind(maskGainUnit);
  run(passes.shade, drawable, place, true);
}

void GlRenderer::ReadBack(std::span<uint32_t> words) {
  // Drawn afresh because the back buffer's contents are undefined after a swap; nothing is
  // presented.
  Draw();
  const Size drawable = Drawable();
  const auto width = static_cast<std::size_t>(drawable.width), height = static_cast<std::size_t>(drawable.height);
  if (words.size() < width * height) {
    Fail("cannot read the window's pixels: " + std::to_string(width * height) + " words needed, " +
         std::to_string(words.size()) + " given");
  }
  std::vector<uint8_t> rgba(width * height * 4);
  gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_->glReadPixels(0, 0, drawable.width, drawable.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (gl_->glGetError() != GL_NO_ERROR) Fail("cannot read the window's pixels back from OpenGL");
  for (std::size_t y = 0; y < height; ++y) {
    // For a height of 480, output row 0 is taken from GL's row 479.
    const uint8_t* row = rgba.data() + (height - 1 - y) * width * 4;  // GL's rows count from the bottom
    for (std::size_t x = 0; x < width; ++x) {
      const uint8_t* pixel = row + 4 * x;
      // Bytes 0x12, 0x34, 0x56 become 0x00123456; the alpha byte is dropped.
      words[y * width + x] = uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
    }
  }
}

}  // namespace host::window_module
