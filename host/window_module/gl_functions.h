// The OpenGL functions the window's GPU drawing calls, looked up through SDL once a context is
// current: the program links no GL library, and the same names serve OpenGL 3.3 core and
// OpenGL ES 3.0.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace host::window_module {

// name, pointer type
#define INTRO_GL_FUNCTIONS(F)                                    \
  F(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
  F(glAttachShader, PFNGLATTACHSHADERPROC)                       \
  F(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
  F(glBindTexture, PFNGLBINDTEXTUREPROC)                         \
  F(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
  F(glBlendFunc, PFNGLBLENDFUNCPROC)                             \
  F(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
  F(glClear, PFNGLCLEARPROC)                                     \
  F(glClearColor, PFNGLCLEARCOLORPROC)                           \
  F(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
  F(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
  F(glCreateShader, PFNGLCREATESHADERPROC)                       \
  F(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
  F(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
  F(glDeleteShader, PFNGLDELETESHADERPROC)                       \
  F(glDeleteTextures, PFNGLDELETETEXTURESPROC)                   \
  F(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
  F(glDisable, PFNGLDISABLEPROC)                                 \
  F(glDrawArrays, PFNGLDRAWARRAYSPROC)                           \
  F(glEnable, PFNGLENABLEPROC)                                   \
  F(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)       \
  F(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
  F(glGenTextures, PFNGLGENTEXTURESPROC)                         \
  F(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
  F(glGetError, PFNGLGETERRORPROC)                               \
  F(glGetIntegerv, PFNGLGETINTEGERVPROC)                         \
  F(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
  F(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
  F(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
  F(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
  F(glGetString, PFNGLGETSTRINGPROC)                             \
  F(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
  F(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
  F(glPixelStorei, PFNGLPIXELSTOREIPROC)                         \
  F(glReadPixels, PFNGLREADPIXELSPROC)                           \
  F(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
  F(glTexImage2D, PFNGLTEXIMAGE2DPROC)                           \
  F(glTexParameteri, PFNGLTEXPARAMETERIPROC)                     \
  F(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                     \
  F(glUniform1f, PFNGLUNIFORM1FPROC)                             \
  F(glUniform1fv, PFNGLUNIFORM1FVPROC)                           \
  F(glUniform1i, PFNGLUNIFORM1IPROC)                             \
  F(glUniform2i, PFNGLUNIFORM2IPROC)                             \
  F(glUniform4i, PFNGLUNIFORM4IPROC)                             \
  F(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
  F(glViewport, PFNGLVIEWPORTPROC)

// A table of function pointers, one for each row of INTRO_GL_FUNCTIONS, all null until Load fills
// them. A context must be current before Load runs, and no member may be called unless Load
// returned an empty string. Load stops at the first null lookup, so a failed call on a fresh table
// leaves it half filled: were glBlendFunc, the sixth row, missing, the five before it would be set
// and it and the rest still null. The struct owns no GL object and has no destructor, so dropping
// it releases nothing in the context.
struct GlFunctions {
// Turns a row into a member with the GL function's own name: F(glClear, PFNGLCLEARPROC) becomes
// PFNGLCLEARPROC glClear = nullptr. Load makes its lookup string from that same name, so a row
// must be spelled exactly as GL exports it, and its type must match the function, since Load casts
// the address without checking.
#define INTRO_GL_MEMBER(name, type) type name = nullptr;
  // Each expansion brings its own semicolon, so none follows here. Members and lookups come from
  // this one list, so a new row adds both the pointer and its lookup, and also makes Load fail
  // wherever that function is not found.
  INTRO_GL_FUNCTIONS(INTRO_GL_MEMBER)
#undef INTRO_GL_MEMBER

  // Looks every function up in the current context; the name of the first one missing, or empty
  // when all were found.
  std::string Load();
};

}  // namespace host::window_module
