// SetVideoMode: the platform's set-mode call, nothing before or after it.
#include "display/video_mode.h"

#include "platform/display.h"

void SetVideoMode(uint8_t mode) { platform::BiosSetMode(mode); }
