// The CRT look's first pass, at the source's size: each pixel's light (its level squared, over
// 255²) blurred along its row by the glow's kernel, the row's ends repeated.
uniform float glowAcross[32];  // centre first, one side
uniform int glowAcrossSize;

vec3 Light(ivec2 at) {
  vec3 levels = vec3(SourceLevels(at));
  return (levels * levels) / 65025.0;
}

void main() {
  ivec2 o = AreaPixel();
  int last = area.z - 1;
  vec3 sum = glowAcross[0] * Light(o);
  for (int k = 1; k < glowAcrossSize; ++k) {
    vec3 left = Light(ivec2(clamp(o.x - k, 0, last), o.y));
    vec3 right = Light(ivec2(clamp(o.x + k, 0, last), o.y));
    sum += glowAcross[k] * (left + right);
  }
  colour = vec4(sum, 1.0);
}
