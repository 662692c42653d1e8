// The window's screenshots: what the monitor shows at 1600 × 1200, in numbered PNG files.
#pragma once

#include <filesystem>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"

namespace host {

inline constexpr int screenshotWidth = 1600, screenshotHeight = 1200;  // 4:3, as the monitor

// The picture in RGB at 1600 × 1200 through the pipeline's scaler in `scale`. Nearest neighbour
// (and sharp, a whole multiple there) draws 320 × 200 exactly 5 × 6; for the 640 × 400 text screen
// nearest makes every row 3 rows and the columns alternately 2 and 3 wide, so each 8 × 16
// character cell becomes 20 × 48, all cells alike, where sharp blends each third column's edge.
RgbPicture ScreenshotPicture(const IndexedPicture& shown, Scale scale);

// Writes the screenshot of `shown` (in `scale`) as DIR/tarvolink-NNNN.png (NNNN from 0001), taking the lowest
// number from `nextNumber` on whose name is free: the picture is written whole under a temporary
// name and then given that name without replacing anything, so an existing file (or a link) is
// never overwritten or followed, and a failure leaves nothing. Returns the path written and moves `nextNumber` past it.
// Throws host::HostError naming the path when it cannot be written.
std::filesystem::path SaveScreenshot(const IndexedPicture& shown, Scale scale, const std::filesystem::path& directory,
                                     int& nextNumber);

}  // namespace host
