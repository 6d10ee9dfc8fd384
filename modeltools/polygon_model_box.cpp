/*
 * Resizes the model box by testing a copy first, then moving the sides one by one and the border
 * nodes after them.
 */
#include "modeltools/polygon_model_box.h"

namespace qv {

bool SetModelExtents(PolygonChartModel& model, bool forced, double left, double right,
                     double bottom) {
  double innerLeft = 0.0, innerRight = 0.0, innerBottom = 0.0;
  InnerNodeExtents(innerLeft, innerRight, model.nodes, innerBottom);
  ModelBox proposed = model.box;
  proposed.left = left;
  proposed.right = right;
  proposed.bottom = bottom;
  if (!forced && !BoxHoldsModelNodes(model.nodes, proposed)) return false;
  // With an inner node at 30, a forced left of 50 fails this test and the old side stays.
  if (left <= innerLeft) model.box.left = left;
  if (right >= innerRight) model.box.right = right;
  if (bottom >= innerBottom) model.box.bottom = bottom;
  MoveBorderNodesToBox(model.nodes, model.box);
  return true;
}

}  // namespace qv
