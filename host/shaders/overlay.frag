// The player's lines over the picture: premultiplied 0xAARRGGBB words (bytes B, G, R, A), each
// pixel `overlayScale` output pixels a side, blended over what is drawn.
uniform sampler2D overlay;
uniform int overlayScale;

void main() {
  ivec2 o = AreaPixel() / overlayScale;
  colour = texelFetch(overlay, o, 0).bgra;
}
