// How the terminal front end draws the picture: half blocks, or real pixels through sixel or kitty.
#pragma once

namespace host::terminal {

enum class TerminalGraphics {
  automatic,  // ask the terminal; half blocks unless it draws pixels and tells its pixel size
  blocks,     // two pixels a character cell, as half blocks
  sixel,      // sixel images, the VGA's indices as colour registers
  kitty,      // the kitty graphics protocol, an indexed PNG replaced in place
};

}  // namespace host::terminal
