#include "presentation/node_grids.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The mean of the cells around every node; `weight` gives the weight of cell (i, j).
template <class Weight>
ararofdoubleM AverageAroundNodes(const ararofdoubleM& cells, int columns, int rows,
                                 bool logarithmic, Weight weight) {
  ararofdoubleM nodes(columns + 1);
  for (int i = 0; i <= columns; ++i) {
    nodes[i] = arofdoubleM(rows + 1);
    for (int j = 0; j <= rows; ++j) {
      double sum = 0.0, weights = 0.0;
      const int around[4][2] = {{i, j}, {i - 1, j - 1}, {i, j - 1}, {i - 1, j}};
      for (const auto& cell : around) {
        const int c = cell[0], r = cell[1];
        if (c < 0 || c >= columns || r < 0 || r >= rows) continue;
        double v = cells[c][r];
        if (v == NoValue || !std::isfinite(v)) continue;
        if (logarithmic) {
          if (v <= 0.0) continue;
          v = std::log(v);
        }
        const double w = weight(c, r);
        sum += v * w;
        weights += w;
      }
      double value = NoValue;
      if (weights > 0.0) value = logarithmic ? std::exp(sum / weights) : sum / weights;
      nodes[i][j] = value;
    }
  }
  return nodes;
}

}  // namespace

bool GridHasShape(const ararofdoubleM& grid, int columns, int rows) {
  if (columns < 1 || rows < 1 || grid.Length() != columns) return false;
  for (const arofdoubleM& column : grid)
    if (column.Length() != rows) return false;
  return true;
}

ararofdoubleM CellsToNodes(const ararofdoubleM& cells, const arofdoubleM& x, const arofdoubleM& z,
                           bool logarithmic) {
  const int columns = x.Length() - 1;
  const int rows = z.Length() - 1;
  if (!GridHasShape(cells, columns, rows)) return {};
  return AverageAroundNodes(cells, columns, rows, logarithmic, [&x, &z](int c, int r) {
    // A cell of no area still counts a little, so that a degenerate mesh gives values.
    const double area = std::abs((x[c + 1] - x[c]) * (z[r + 1] - z[r]));
    return area > 0.0 ? area : 1e-300;
  });
}

ararofdoubleM CellsToNodesUnweighted(const ararofdoubleM& cells, bool logarithmic) {
  const int columns = cells.Length();
  const int rows = columns > 0 ? cells[0].Length() : 0;
  if (!GridHasShape(cells, columns, rows)) return {};
  return AverageAroundNodes(cells, columns, rows, logarithmic, [](int, int) { return 1.0; });
}

// The clamped four-cell mean gives every node the plain mean of the distinct cells that
// touch it (a corner cell counted four times, edge cells twice each), which is what
// the unweighted average computes.
void CellGridToNodes(const ararofdoubleM& cells, bool geometric, ararofdoubleM& nodes) {
  nodes = CellsToNodesUnweighted(cells, geometric);
}

bool createlar(const ararofdoubleM& cells, const arofdoubleM& x, const arofdoubleM& z,
               const arofdoubleM& surface, ararofdoubleM& grid, arofdoubleM& surfaceOut,
               arofdoubleM& zOut, arofdoubleM& xOut) {
  const int columns = x.Length() - 1;
  const int rows = z.Length() - 1;
  if (!GridHasShape(cells, columns, rows)) return false;
  ararofdoubleM values(columns + 2);
  for (int i = 0; i < columns + 2; ++i) {
    values[i] = arofdoubleM(rows + 2);
    const int c = std::clamp(i - 1, 0, columns - 1);
    for (int j = 0; j < rows + 2; ++j) values[i][j] = cells[c][std::clamp(j - 1, 0, rows - 1)];
  }
  arofdoubleM xs(columns + 2), zs(rows + 2), top(columns + 2);
  xs[0] = x[0];
  xs[columns + 1] = x[columns];
  for (int i = 0; i < columns; ++i) xs[i + 1] = (x[i] + x[i + 1]) / 2.0;
  zs[0] = z[0];
  zs[rows + 1] = z[rows];
  for (int j = 0; j < rows; ++j) zs[j + 1] = (z[j] + z[j + 1]) / 2.0;
  // Without a surface (one value per x node) the grid lies flat.
  const bool hasSurface = surface.Length() == x.Length();
  const auto at = [&](int i) { return hasSurface ? surface[i] : 0.0; };
  top[0] = at(0);
  top[columns + 1] = at(columns);
  for (int i = 0; i < columns; ++i) top[i + 1] = (at(i) + at(i + 1)) / 2.0;
  grid = values;
  surfaceOut = top;
  zOut = zs;
  xOut = xs;
  return true;
}

}  // namespace qv
