/*
 * Works on a private copy of the values, in logarithms if asked, and writes the grid at the end.
 * The smoothed copy decides which class a cell belongs to, while the untouched copy supplies the
 * class means, so smoothing shapes the blocks without shifting their values. The source rows are
 * laid over the result last.
 */
#include "modeltools/blocks_summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace qv {

namespace {

constexpr int kSmoothingPasses = 51;

// A plain [column][row] copy: the section's arrays share their elements on copy.
using Grid = std::vector<std::vector<double>>;

template <class F>
void ForNeighbours(int c, int r, int i, int j, F f) {
  for (int di = -1; di <= 1; ++di)
    for (int dj = -1; dj <= 1; ++dj) {
      if (di == 0 && dj == 0) continue;
      const int a = i + di, b = j + dj;
      if (a >= 0 && a < c && b >= 0 && b < r) f(a, b);
    }
}

}  // namespace

void BlocksSummary(ararofdoubleM& grid, bool logarithmic, int classCount, int startLayer,
                   const ararofdoubleM& source) {
  const int c = grid.Length();
  if (c == 0) return;
  int r = grid[0].Length();
  // Columns of unequal length are cut to the shortest; cells beyond it keep their values.
  for (int i = 0; i < c; ++i) r = std::min(r, grid[i].Length());
  if (r == 0) return;
  classCount = std::max(classCount, 1);

  Grid v(c, std::vector<double>(r));
  for (int i = 0; i < c; ++i)
    for (int j = 0; j < r; ++j) {
      const double x = grid[i][j];
      // A non-positive value has no logarithm; it joins the lowest values.
      v[i][j] = logarithmic ? std::log(std::max(x, 1e-30)) : x;
    }
  const Grid original = v;

  double sum = 0.0;
  long count = 0;
  for (int i = 0; i < c; ++i)
    for (int j = 0; j < r; ++j)
      ForNeighbours(c, r, i, j, [&](int a, int b) {
        const double d = v[i][j] - v[a][b];
        sum += d * d;
        ++count;
      });
  // Scale of the edge test, a hundredth of the rms neighbour difference. With rms 0.5, s = 0.005:
  // an equal neighbour weighs 1 / 0.005 = 200, like the cell itself, one 0.5 away about 3.9.
  double s = count > 0 ? std::sqrt(sum / count) / 100.0 : 0.0;
  if (!(s > 0.0) || !std::isfinite(s)) s = 1.0;

  for (int pass = 0; pass < kSmoothingPasses; ++pass) {
    // Results go to a second grid so that a pass reads old values alone and does not depend on
    // cell order.
    Grid next = v;
    for (int i = 0; i < c; ++i)
      for (int j = 0; j < r; ++j) {
        double weights = 1.0 / s, total = v[i][j] / s;
        ForNeighbours(c, r, i, j, [&](int a, int b) {
          const double d = v[i][j] - v[a][b];
          const double w = 1.0 / (d * d + s);
          weights += w;
          total += w * v[a][b];
        });
        next[i][j] = total / weights;
      }
    v.swap(next);
  }

  double mn = 1e30, mx = -1e30;
  for (const auto& column : v)
    for (const double x : column) {
      mn = std::min(mn, x);
      mx = std::max(mx, x);
    }
  const double spread = mx - mn;

  std::vector<std::vector<int>> cls(c, std::vector<int>(r, 0));
  std::map<int, std::pair<double, long>> groups;  // class: sum of the originals, cells
  for (int i = 0; i < c; ++i)
    for (int j = 0; j < r; ++j) {
      // Rounding gives classes 0 to classCount. For classCount = 4, a relative value of 0.12
      // becomes 0.48 and class 0, 0.13 becomes 0.52 and class 1.
      const double t = spread > 0.0 ? (v[i][j] - mn) / spread * classCount : 0.0;
      const int k = std::isfinite(t) ? static_cast<int>(std::nearbyint(t)) : 0;
      cls[i][j] = k;
      groups[k].first += original[i][j];
      ++groups[k].second;
    }

  for (int i = 0; i < c; ++i)
    for (int j = 0; j < r; ++j) {
      const auto& [total, cells] = groups[cls[i][j]];
      const double mean = total / cells;
      grid[i][j] = logarithmic ? std::exp(mean) : mean;
    }

  // Done after the averaging, so the former values of these cells still count in the class means.
  const int keep = std::clamp(startLayer, 0, r);
  for (int i = 0; i < std::min(c, source.Length()); ++i)
    for (int j = 0; j < std::min(keep, source[i].Length()); ++j) grid[i][j] = source[i][j];
}

}  // namespace qv
