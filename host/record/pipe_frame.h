// The frame ffmpeg receives for each refresh: the monitor picture at 640 × 400. The text screen
// is drawn at that size already; the graphics picture is drawn here.
#pragma once

#include "host/picture/monitor_picture.h"
#include "machine/vga.h"

namespace host {

// Mode 13h through the DAC's 256 colours into `frame`, each pixel doubled 2 × 2 (the 4:3
// monitor's 320 × 200 at the text screen's size).
void DrawGraphicsFrame(const machine::Vga& vga, MonitorPicture& frame);

}  // namespace host
