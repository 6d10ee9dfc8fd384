#pragma once

#include "modeltools/polygon_model_file.h"

// Changing the polygon chart's model box from its axes: the box never cuts the model.
namespace qv {

// Moves the box to (left, right, bottom); the top stays. Unforced, a box that would cut
// an inner or a bottom node (or raise the bottom above a side node) is refused: false,
// nothing changed. Forced, each side that would cut the inner nodes keeps its old
// value while the others move. The border nodes then follow the box.
bool SetModelExtents(PolygonChartModel& model, bool forced, double left, double right,
                     double bottom);

}  // namespace qv
