// What every fragment pass shares: the pixel it draws, counted from the top left of the area it
// covers, and the picture's colours.
uniform ivec4 area;         // x, y, width, height, in the target
uniform ivec2 targetSize;   // the target's pixels
uniform bool rowsFromTop;   // the window's rows count from the top, a texture's from its first
uniform usampler2D indices; // the picture, one palette index a pixel, rows from the top
uniform usampler2D palette; // 256 × 1 colours, 8-bit levels

out vec4 colour;

// The area's pixel this fragment is, rows counted as the target counts them.
ivec2 AreaPixel() {
  ivec2 fragment = ivec2(gl_FragCoord.xy);
  if (rowsFromTop) fragment.y = targetSize.y - 1 - fragment.y;
  return fragment - area.xy;
}

// The levels of source pixel `at` (0 to 255 each).
uvec3 SourceLevels(ivec2 at) {
  uint index = texelFetch(indices, at, 0).r;
  return texelFetch(palette, ivec2(int(index), 0), 0).rgb;
}

// Whole 8-bit levels out: k / 255 is stored as k.
vec4 LevelsOut(uvec3 levels) { return vec4(vec3(levels) / 255.0, 1.0); }
