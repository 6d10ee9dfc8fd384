#pragma once

#include <array>

#include "numeric/polyline.h"
#include "viewer3d/viewer_rows.h"

// The aerial map under the 3D scene: the part of the plan's map picture that lies within
// the scene's X and Y ranges.

namespace qv {

struct SceneMapCut {
  bool Valid = false;  // false: the map and the scene do not overlap, or no picture
  // (x left, y top), (x right, y top), (x right, y bottom), (x left, y bottom); top is
  // the larger y.
  std::array<PlanPoint, 4> MapCorners{};
  // The picture's pixels that show them: left column, top row, width and height.
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The map picture of `pictureWidth` x `pictureHeight` pixels covers the plan rectangle
// from `upperLeft` to `lowerRight`; cut it to the scene's X and Y ranges, the pixel
// columns and rows in proportion to the parts cut off.
SceneMapCut CutMapToScene(PlanPoint upperLeft, PlanPoint lowerRight, int pictureWidth,
                          int pictureHeight, const SceneExtents& extents);

}  // namespace qv
