// The three static point sets.
#include "points/point_set.h"

PointSet livePoints;
PointSet shownPoints;
PointSet morphStep;
