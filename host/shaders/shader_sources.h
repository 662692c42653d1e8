// The window's shaders (the .vert, .frag and .glsl files beside this header), embedded in the
// build by cmake/embed_shaders.cmake: each without a #version line, which the renderer puts first
// for its GL ("#version 330 core", "#version 300 es").
#pragma once

#include <string_view>

namespace host::shaders {

// The text of the shader file `name` ("nearest.frag"); empty when there is none.
std::string_view ShaderText(std::string_view name);

}  // namespace host::shaders
