/*
 * Scales the pairs by their own time and value ranges in a first pass and maps them to whole cell
 * pixels in a second.
 */
#include "presentation/decay_cell.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Clamping comes before the cast, because converting a double outside the int range is undefined.
int Pixel(double v) {
  return std::isfinite(v) ? static_cast<int>(std::nearbyint(std::clamp(v, -1e6, 1e6))) : 0;
}

}  // namespace

std::vector<std::pair<int, int>> DecayCellPolyline(
    const std::vector<std::pair<double, double>>& pairs, const CellRect& cell) {
  std::vector<std::pair<int, int>> line;
  if (pairs.size() < 2) return line;
  double tMin = 1e30, tMax = -1e30, vMin = 1e30, vMax = -1e30;
  for (const auto& [t, v] : pairs) {
    tMin = std::min(tMin, t);
    tMax = std::max(tMax, t);
    vMin = std::min(vMin, v);
    vMax = std::max(vMax, v);
  }
  if (!(tMax > tMin) || !(vMax > vMin)) {
    const int y = Pixel(cell.bottom - cell.height / 2.0);
    return {{cell.left, y}, {cell.left + cell.width, y}};
  }
  // Pixel y grows downward, so vMax lands at the top: with bottom 50 and height 20 it gives 30.
  for (const auto& [t, v] : pairs)
    line.emplace_back(Pixel((t - tMin) * cell.width / (tMax - tMin) + cell.left),
                      Pixel(cell.bottom - (v - vMin) * cell.height / (vMax - vMin)));
  return line;
}

}  // namespace qv
