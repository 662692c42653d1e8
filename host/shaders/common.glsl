// What every fragment pass shares: the pixel it draws, counted from the top left of the area it
// covers, and the picture's colours.
uniform ivec4 area;         // x, y, width, height, in the target
uniform ivec2 targetSize;   // the target's pixels
uniform bool rowsFromTop;   // the window's rows count from the top, a texture's from its first
uniform ivec2 sourceSize;   // the picture's pixels
uniform usampler2D indices; // the picture, one palette index a pixel, rows from the top
uniform usampler2D palette; // 256 × 1 colours, 8-bit levels
// Or the text screen as its cells: each 8 × 16 cell's two colours (foreground, background), and
// a byte a pixel row of a cell, its leftmost pixel the top bit, set where the foreground is.
uniform bool textCells;
uniform usampler2D cellColours;  // 80 × 25
uniform usampler2D cellBits;     // 80 × 400

out vec4 colour;

// The area's pixel this fragment is, rows counted as the target counts them.
ivec2 AreaPixel() {
  ivec2 fragment = ivec2(gl_FragCoord.xy);
  if (rowsFromTop) fragment.y = targetSize.y - 1 - fragment.y;
  return fragment - area.xy;
}

// The palette index of source pixel `at`.
uint SourceIndex(ivec2 at) {
  if (!textCells) return texelFetch(indices, at, 0).r;
  ivec2 cell = ivec2(at.x >> 3, at.y >> 4);
  uvec2 colours = texelFetch(cellColours, cell, 0).rg;
  uint bits = texelFetch(cellBits, ivec2(cell.x, at.y), 0).r;
  return ((bits >> uint(7 - (at.x & 7))) & 1u) != 0u ? colours.r : colours.g;
}

// The levels of source pixel `at` (0 to 255 each).
uvec3 SourceLevels(ivec2 at) { return texelFetch(palette, ivec2(int(SourceIndex(at)), 0), 0).rgb; }

// Whole 8-bit levels out: k / 255 is stored as k.
vec4 LevelsOut(uvec3 levels) { return vec4(vec3(levels) / 255.0, 1.0); }
