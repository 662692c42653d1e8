// The CRT look's last pass, at the output's size: the glowing source rows an output row draws on,
// each taken across to its column through the beam's taps, then down between the scan lines (the
// processor's tables, summed in its order), the scan line's shading and the grille's, and light
// back to levels.
uniform sampler2D glowing;       // the glow's second pass
uniform isampler2D columnFirst;  // output width × 1
uniform sampler2D columnWeight;  // output width × columnTaps
uniform int columnTaps;
uniform isampler2D rowFirst;     // output height × 1
uniform sampler2D rowWeight;     // output height × rowTaps
uniform int rowTaps;
uniform sampler2D lineGain;      // output height × 1
uniform sampler2D maskGain;      // output width × 3, a row a channel
uniform bool masked;

// Source row `row` at output column x: the beam's taps across.
vec3 Wide(int x, int first, int row) {
  vec3 sum = vec3(0.0);
  for (int t = 0; t < columnTaps; ++t) {
    sum += texelFetch(columnWeight, ivec2(x, t), 0).r * texelFetch(glowing, ivec2(first + t, row), 0).rgb;
  }
  return sum;
}

// v (1 + g (1 − v)): the mid-tones move, black and full light stay.
vec3 Shaded(vec3 v, vec3 gain) { return v * (1.0 + gain * (1.0 - v)); }

void main() {
  ivec2 o = AreaPixel();
  int column = texelFetch(columnFirst, ivec2(o.x, 0), 0).r;
  int first = texelFetch(rowFirst, ivec2(o.y, 0), 0).r;
  vec3 light = vec3(0.0);
  for (int t = 0; t < rowTaps; ++t) {
    float share = texelFetch(rowWeight, ivec2(o.y, t), 0).r;
    if (share != 0.0) light += share * Wide(o.x, column, first + t);
  }
  light = Shaded(light, vec3(texelFetch(lineGain, ivec2(o.y, 0), 0).r));
  if (masked) {
    vec3 grille = vec3(texelFetch(maskGain, ivec2(o.x, 0), 0).r, texelFetch(maskGain, ivec2(o.x, 1), 0).r,
                       texelFetch(maskGain, ivec2(o.x, 2), 0).r);
    light = Shaded(light, grille);
  }
  uvec3 levels = uvec3(min(ivec3(sqrt(light) * 255.0 + 0.5), ivec3(255)));
  colour = LevelsOut(levels);
}
