// Nearest neighbour: each output pixel shows the source pixel under its centre,
// ⌊(2o + 1) × source / (2 × output)⌋ on each axis, in whole numbers as the processor counts.
void main() {
  ivec2 o = AreaPixel();
  colour = LevelsOut(SourceLevels((2 * o + 1) * sourceSize / (2 * area.zw)));
}
