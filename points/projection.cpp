// DrawShownPoints: the drawing pass of every morph frame.
#include "points/projection.h"

#include "points/point_set.h"

void DrawShownPoints() {
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    const int16_t z = shownPoints.Z[i];
    const ScreenPosition position = ProjectPoint(shownPoints.X[i], shownPoints.Y[i], z);
    if (position.visible) PlotPoint(position, DepthColour(z));
  }
}
