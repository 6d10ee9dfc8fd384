/*
 * Intersects the map's plan rectangle with the scene's ranges and converts the overlap to a pixel
 * rectangle; each early return leaves Valid false.
 */
#include "viewer3d/scene_map.h"

#include <algorithm>
#include <cmath>

namespace qv {

SceneMapCut CutMapToScene(PlanPoint upperLeft, PlanPoint lowerRight, int pictureWidth,
                          int pictureHeight, const SceneExtents& e) {
  SceneMapCut cut;
  const double x0 = std::min(upperLeft.x, lowerRight.x), x1 = std::max(upperLeft.x, lowerRight.x);
  const double yBottom = std::min(upperLeft.y, lowerRight.y);
  const double yTop = std::max(upperLeft.y, lowerRight.y);
  if (pictureWidth <= 0 || pictureHeight <= 0 || !(x1 > x0) || !(yTop > yBottom)) return cut;
  const double left = std::max(x0, e.XMin), right = std::min(x1, e.XMax);
  const double bottom = std::max(yBottom, e.YMin), top = std::min(yTop, e.YMax);
  if (!(right > left) || !(top > bottom)) return cut;
  // Linear from plan to pixels: a map from x = 0 to 100 and 200 pixels wide, cut to 25 .. 50,
  // gives columns 50 to 100. Rows count down from the larger y.
  auto column = [&](double x) { return (x - x0) / (x1 - x0) * pictureWidth; };
  auto row = [&](double y) { return (yTop - y) / (yTop - yBottom) * pictureHeight; };
  // Rounding outward keeps partly covered pixels, and the clamps leave at least one column and row
  // even for a sliver.
  cut.Left = std::clamp(static_cast<int>(std::floor(column(left))), 0, pictureWidth - 1);
  cut.Top = std::clamp(static_cast<int>(std::floor(row(top))), 0, pictureHeight - 1);
  const int rightColumn =
      std::clamp(static_cast<int>(std::ceil(column(right))), cut.Left + 1, pictureWidth);
  const int bottomRow =
      std::clamp(static_cast<int>(std::ceil(row(bottom))), cut.Top + 1, pictureHeight);
  cut.Width = rightColumn - cut.Left;
  cut.Height = bottomRow - cut.Top;
  cut.MapCorners = {PlanPoint{left, top}, PlanPoint{right, top}, PlanPoint{right, bottom},
                    PlanPoint{left, bottom}};
  cut.Valid = true;
  return cut;
}

}  // namespace qv
