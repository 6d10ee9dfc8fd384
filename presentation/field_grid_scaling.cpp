/*
 * Prepares a value grid in place: one pass fills listed nodes from their neighbours, the other
 * finds the range of magnitudes and then rescales the usable values by it.
 */
#include "presentation/field_grid_scaling.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"

namespace qv {

void RepairFieldNodes(ararofdoubleM& grid, const std::vector<std::pair<int, int>>& nodes) {
  auto valueAt = [&grid](int i, int j, double& v) {
    if (i < 0 || i >= grid.Length() || j < 0 || j >= grid[i].Length()) return false;
    v = grid[i][j];
    return v != NoValue;
  };
  for (const auto& [i, j] : nodes) {
    if (i < 0 || i >= grid.Length() || j < 0 || j >= grid[i].Length()) continue;
    double sum = 0.0, v = 0.0;
    int count = 0;
    for (const auto& [di, dj] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}})
      if (valueAt(i + di, j + dj, v)) {
        sum += v;
        ++count;
      }
    grid[i][j] = count > 0 ? sum / count : 0.0;
  }
}

double ScaleFieldGrid(ararofdoubleM& grid) {
  double m = 1e19, M = -1e19;
  for (const arofdoubleM& column : grid)
    for (const double v : column) {
      if (v == NoValue || !std::isfinite(v)) continue;
      m = std::min(m, std::abs(v));
      M = std::max(M, std::abs(v));
    }
  // Magnitudes from 0.01 to 1000 give a = 10, two decades below the top; 2 to 50 give a = 2,
  // because 0.5 is below the smallest.
  const double a = M / 100.0 > m ? M / 100.0 : m;
  // Without a finite value a is still the starting 1e19, and the grid stays unscaled.
  if (!(a > 0.0) || a == 1e19) return 0.0;
  for (arofdoubleM& column : grid)
    for (double& v : column)
      if (v != NoValue && std::isfinite(v)) v = SignedLog10(v, a);
  return a;
}

}  // namespace qv
