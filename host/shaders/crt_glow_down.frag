// The CRT look's second pass, at the source's size: the blurred rows blurred down their columns
// (ends repeated), and each pixel its own light plus `glowStrength` of what the glow has above it.
uniform sampler2D blurred;  // the first pass
uniform float glowDown[32];
uniform int glowDownSize;
uniform float glowStrength;

vec3 Light(ivec2 at) {
  vec3 levels = vec3(SourceLevels(at));
  return (levels * levels) / 65025.0;
}

void main() {
  ivec2 o = AreaPixel();
  int last = area.w - 1;
  vec3 sum = glowDown[0] * texelFetch(blurred, o, 0).rgb;
  for (int k = 1; k < glowDownSize; ++k) {
    vec3 up = texelFetch(blurred, ivec2(o.x, clamp(o.y - k, 0, last)), 0).rgb;
    vec3 below = texelFetch(blurred, ivec2(o.x, clamp(o.y + k, 0, last)), 0).rgb;
    sum += glowDown[k] * (up + below);
  }
  vec3 own = Light(o);
  colour = vec4(own + glowStrength * max(sum - own, vec3(0.0)), 1.0);
}
