// The CRT look's third pass: each glowing source row across to the output width, through the
// beam's taps (the processor's table), at the output width and the source's height.
uniform sampler2D glowing;       // the second pass
uniform isampler2D columnFirst;  // output width × 1
uniform sampler2D columnWeight;  // output width × columnTaps
uniform int columnTaps;

void main() {
  ivec2 o = AreaPixel();
  int first = texelFetch(columnFirst, ivec2(o.x, 0), 0).r;
  vec3 sum = vec3(0.0);
  for (int t = 0; t < columnTaps; ++t) {
    sum += texelFetch(columnWeight, ivec2(o.x, t), 0).r * texelFetch(glowing, ivec2(first + t, o.y), 0).rgb;
  }
  colour = vec4(sum, 1.0);
}
