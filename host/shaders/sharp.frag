// Sharp: per axis the source pixels an output pixel covers and their shares in 256ths (the
// processor's tables), summed in whole numbers as the processor sums them: across first, each
// channel times 256, then down, rounded once at the end.
uniform isampler2D columnFirst;  // output width × 1: the first source column
uniform sampler2D columnWeight;  // output width × columnTaps: whole 256ths
uniform isampler2D rowFirst;     // output height × 1
uniform sampler2D rowWeight;     // output height × rowTaps
uniform int columnTaps;
uniform int rowTaps;

void main() {
  ivec2 o = AreaPixel();
  int column = texelFetch(columnFirst, ivec2(o.x, 0), 0).r;
  int row = texelFetch(rowFirst, ivec2(o.y, 0), 0).r;
  uvec3 sum = uvec3(0u);
  for (int t = 0; t < rowTaps; ++t) {
    uint down = uint(texelFetch(rowWeight, ivec2(o.y, t), 0).r);
    if (down == 0u) continue;
    uvec3 across = uvec3(0u);
    for (int u = 0; u < columnTaps; ++u) {
      uint share = uint(texelFetch(columnWeight, ivec2(o.x, u), 0).r);
      across += share * SourceLevels(ivec2(column + u, row + t));
    }
    sum += down * across;
  }
  colour = LevelsOut((sum + 32768u) >> 16);
}
