// A finished picture of 0x00RRGGBB words (bytes B, G, R, unused), shown by nearest neighbour.
uniform sampler2D words;

void main() {
  ivec2 o = AreaPixel();
  ivec2 source = textureSize(words, 0);
  vec4 bytes = texelFetch(words, (2 * o + 1) * source / (2 * area.zw), 0);
  colour = vec4(bytes.bgr, 1.0);
}
