/*
 * Smooths and scales model grids, and compares two inversion results with their references cell by
 * cell. The functions share no state and build new grids shaped like their first argument, so rows
 * may differ in number from column to column. DOIGrids takes the results as m1 and m2 and the
 * reference of each as r1 and r2.
 */
#include "engine/doi_index.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// NaN stands for a cell outside the grid; it fails the positivity test in DOIGrids, which leaves
// that cell at 0.
double CellOf(const ararofdoubleM& g, int i, int j) {
  return i < g.Length() && j < g[i].Length() ? g[i][j] : std::nan("");
}

}  // namespace

ararofdoubleM FivePointAverage(const ararofdoubleM& grid, int passes, bool logarithmic) {
  ararofdoubleM current = ararofdoubleM(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) {
    current[i] = arofdoubleM(grid[i].Length());
    for (int j = 0; j < grid[i].Length(); ++j)
      current[i][j] = logarithmic ? std::log(grid[i][j]) : grid[i][j];
  }
  const int columns = current.Length();
  for (int pass = 0; pass < passes && columns > 0; ++pass) {
    ararofdoubleM next(columns);
    for (int i = 0; i < columns; ++i) {
      const int rows = current[i].Length();
      next[i] = arofdoubleM(rows);
      const arofdoubleM& left = current[std::max(i - 1, 0)];
      const arofdoubleM& right = current[std::min(i + 1, columns - 1)];
      for (int j = 0; j < rows; ++j) {
        // Ragged neighbours take the cell's own value.
        const auto side = [&](const arofdoubleM& c) {
          return j < c.Length() ? c[j] : current[i][j];
        };
        // At the grid's edge the clamped neighbours are the cell itself: a corner of 10 with two
        // inner neighbours of 20 gives (10 + 10 + 20 + 20 + 10) / 5 = 14.
        next[i][j] = (current[i][std::max(j - 1, 0)] + side(left) + side(right) +
                      current[i][std::min(j + 1, rows - 1)] + current[i][j]) /
                     5.0;
      }
    }
    current = std::move(next);
  }
  // Back from logarithms only after the last pass: a cell of 100 among four of 1 becomes 2.51, not
  // 20.8.
  if (logarithmic)
    for (arofdoubleM& column : current)
      for (double& v : column) v = std::exp(v);
  return current;
}

ararofdoubleM ScaledGrid(const ararofdoubleM& grid, double factor) {
  ararofdoubleM scaled(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) {
    scaled[i] = arofdoubleM(grid[i].Length());
    for (int j = 0; j < grid[i].Length(); ++j) scaled[i][j] = grid[i][j] * factor;
  }
  return scaled;
}

void DOIGrids(const ararofdoubleM& m1, const ararofdoubleM& m2, const ararofdoubleM& r1,
              const ararofdoubleM& r2, const arofdoubleM& xNodes, const arofdoubleM& zNodes,
              ararofdoubleM& index, ararofdoubleM& deviation) {
  const int columns = m1.Length();
  index = ararofdoubleM(columns);
  deviation = ararofdoubleM(columns);
  for (int i = 0; i < columns; ++i) {
    const int rows = m1[i].Length();
    index[i] = arofdoubleM(rows, 0.0);
    deviation[i] = arofdoubleM(rows, 0.0);
    for (int j = 0; j < rows; ++j) {
      const double a = CellOf(m1, i, j), b = CellOf(m2, i, j);
      const double p = CellOf(r1, i, j), q = CellOf(r2, i, j);
      // Written as a negation so that NaN is skipped too.
      if (!(a > 0.0 && b > 0.0 && p > 0.0 && q > 0.0)) continue;
      const double d = std::abs(std::log(p) - std::log(q));
      if (!(d > 0.0)) continue;
      // References 300 and 33.3 with results 150 and 50 give sqrt(ln 3 / ln 9) = 0.71. Nothing
      // caps the index at 1.
      const double ix = std::sqrt(std::abs(std::log(a) - std::log(b)) / d);
      if (std::isfinite(ix)) index[i][j] = ix;
      // Without a next node the size is 0; the division then gives no finite number and the
      // deviation stays 0.
      const double width = i + 1 < xNodes.Length() ? std::abs(xNodes[i] - xNodes[i + 1]) : 0.0;
      const double height = j + 1 < zNodes.Length() ? std::abs(zNodes[j] - zNodes[j + 1]) : 0.0;
      const double dev =
          (std::abs(std::log(a) - std::log(p)) + std::abs(std::log(b) - std::log(q))) / d /
          (width * height);
      if (std::isfinite(dev)) deviation[i][j] = dev;
    }
  }
}

}  // namespace qv
