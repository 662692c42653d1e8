// The rectangle a pass draws: `area` (x, y, width, height) in a target of `targetSize` pixels,
// as a strip of four corners made from the vertex number alone. The window counts rows from the
// top (`rowsFromTop`); a pass into a texture from its first row.
uniform ivec4 area;
uniform ivec2 targetSize;
uniform bool rowsFromTop;

void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 pixel = vec2(area.xy) + corner * vec2(area.zw);
  vec2 clip = pixel / vec2(targetSize) * 2.0 - 1.0;
  gl_Position = vec4(clip.x, rowsFromTop ? -clip.y : clip.y, 0.0, 1.0);
}
