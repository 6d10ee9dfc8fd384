/*
 * Smooths the model grid while holding values apart where boundary lines run.
 * BoundaryNeighbourGraph first lengthens the lines near the model's sides, then measures where
 * they cut the outline of each cell and turns these distances into weights to its neighbours.
 * SmoothBetweenBoundaries builds that graph once and reuses it for its sweeps, since the weights
 * depend on geometry and not on the values. Cells are numbered column * layers + layer in the
 * graph and in the value vectors, so the two must keep the same order.
 */
#include "mainwindow/boundary_smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/boundary_geometry.h"
#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

constexpr double kCornerMargin = 1e-4;  // cell corners pushed outward
constexpr double kEdgeReach = 0.1;      // how far past the model edges lines are carried
constexpr double kSideWeight = 3.0;     // left and right neighbours
constexpr double kLayerWeight = 1.0;    // above and below
constexpr double kDiagonalWeight = 0.2;
constexpr int kSweeps = 18;

double Pow4(double v) {
  return v * v * v * v;
}

// Sides: 0 top (top-left to top-right), 1 right, 2 bottom (bottom-right to bottom-left),
// 3 left; s[k] / e[k] the relative distance of the nearest crossing from the side's
// start and end corner.
struct SideCrossings {
  std::array<bool, 4> crossed{false, false, false, false};
  std::array<double, 4> s{1, 1, 1, 1};
  std::array<double, 4> e{1, 1, 1, 1};
};

// The weight of a straight neighbour across the pair of sides (a, b) at distances da, db.
double StraightWeight(bool a, bool b, double da, double db, double plain) {
  // Distances run from 0 at the neighbour's corner to about 1 at the far one. Cuts halfway along
  // both sides give 0.5^4 = 0.0625; a single cut halfway gives 0.5^2 = 0.25, because the uncut
  // side keeps its distance of 1 and min picks the cut one.
  if (a && b) return Pow4((da + db) / 2.0);
  if (a || b) {
    const double m = std::min(da, db);
    return m * m;
  }
  return plain;
}

// Lines whose ends lie near the model's sides reach 0.1 past its edges.
ararofcomplexM ExtendedLines(const ararofcomplexM& lines, const arofdoubleM& x) {
  const int Nx = x.Length() - 1;
  // The zone near a side is a twentieth of the columns, at least one: with 60 columns, a line
  // starting left of node 3 is carried out.
  const int P = std::max(1, static_cast<int>(std::lround(Nx / 20.0)));
  ararofcomplexM out;
  for (const arofcomplexM& line : lines) {
    if (line.Length() < 2) continue;
    // The ends are moved on a clone, so the caller's boundary keeps its points.
    arofcomplexM l = line.Clone();
    if (l[0].re < x[std::min(P, Nx)]) {
      const double to = x[0] - kEdgeReach;
      // The end slides along its own segment, so the line keeps its slope up to the edge. The
      // first point is tested against the left side and the last against the right, which expects
      // points that run from left to right.
      l[0] = complex{to, LinInterp(to, l[0].re, l[1].re, l[0].im, l[1].im)};
    }
    const int n = l.High();
    if (l[n].re > x[std::max(Nx - P, 0)]) {
      const double to = x[Nx] + kEdgeReach;
      l[n] = complex{to, LinInterp(to, l[n - 1].re, l[n].re, l[n - 1].im, l[n].im)};
    }
    out.Append(l);
  }
  return out;
}

}  // namespace

CellNeighbourGraph BoundaryNeighbourGraph(const ModelSectionData& section,
                                          const ararofcomplexM& lines) {
  const int Nx = section.LastColumn + 1, Nz = section.LastRow + 1;
  CellNeighbourGraph graph;
  // The empty graph tells the caller that there are no cells or too few x nodes for them.
  if (Nx < 1 || Nz < 1 || section.XNodes.Length() < Nx + 1) return graph;
  const arofdoubleM& x = section.XNodes;
  const ararofcomplexM polylines = ExtendedLines(lines, x);
  graph.resize(static_cast<std::size_t>(Nx) * Nz);

  for (int i = 0; i < Nx; ++i)
    for (int j = 0; j < Nz; ++j) {
      // Pushed outward, the outlines of adjoining cells overlap a little, so a line through a
      // shared corner or along a shared side also cuts sides of the cells next to it.
      const std::array<complex, 4> corner = {
          complex{x[i] - kCornerMargin, section.NodeZ(i, j) - kCornerMargin},
          complex{x[i + 1] + kCornerMargin, section.NodeZ(i + 1, j) - kCornerMargin},
          complex{x[i + 1] + kCornerMargin, section.NodeZ(i + 1, j + 1) + kCornerMargin},
          complex{x[i] - kCornerMargin, section.NodeZ(i, j + 1) + kCornerMargin}};
      SideCrossings c;
      for (const arofcomplexM& line : polylines)
        for (int k = 0; k + 1 < line.Length(); ++k)
          for (int side = 0; side < 4; ++side) {
            const complex& a = corner[side];
            const complex& b = corner[(side + 1) % 4];
            if (!SegmentsCross(a, b, line[k], line[k + 1])) continue;
            const complex X = LineIntersection(a, b, line[k], line[k + 1]);
            const double length = std::hypot(b.re - a.re, b.im - a.im);
            const double ds = std::hypot(X.re - a.re, X.im - a.im) / length;
            const double de = std::hypot(X.re - b.re, X.im - b.im) / length;
            // Left out before the flag is set: a side marked as crossed needs usable distances.
            if (!std::isfinite(ds) || !std::isfinite(de)) continue;
            c.crossed[side] = true;
            // The nearest cut is kept per corner, so s and e of one side may come from different
            // segments or lines.
            c.s[side] = std::min(c.s[side], ds);
            c.e[side] = std::min(c.e[side], de);
          }
      const auto& f = c.crossed;
      // The cuts of the top and bottom sides set the weights to the right and left. A line cutting
      // both 0.1 from the right corners gives right 0.1^4 = 0.0001 and left 0.9^4 = 0.656, so the
      // cell goes with its left neighbour.
      const double right = StraightWeight(f[0], f[2], c.e[0], c.s[2], kSideWeight);
      const double left = StraightWeight(f[0], f[2], c.s[0], c.e[2], kSideWeight);
      const double below = StraightWeight(f[1], f[3], c.e[1], c.s[3], kLayerWeight);
      // Mirrored on below: a line as far above the shared side weakens as much.
      const double above = StraightWeight(f[1], f[3], c.s[1], c.e[3], kLayerWeight);
      const auto diagonal = [&](int sa, int sb, double da, double db, double w1, double w2) {
        const double w = f[sa] && f[sb] ? kDiagonalWeight * Pow4((da + db) / 2.0) : kDiagonalWeight;
        // A diagonal link may not bypass a line that weakens the straight links beside it. Uncut,
        // the caps are 0.6 and 0.2 and the weight stays 0.2; with a straight weight of 0.0001 it
        // falls to 0.00002.
        return std::min({w, kDiagonalWeight * w1, kDiagonalWeight * w2});
      };
      std::vector<CellNeighbour>& list = graph[static_cast<std::size_t>(i) * Nz + j];
      const auto add = [&](int ni, int nj, double w) {
        // Cells at the rim of the model simply have shorter lists.
        if (ni < 0 || ni >= Nx || nj < 0 || nj >= Nz) return;
        list.push_back({ni * Nz + nj, w});
      };
      add(i + 1, j, right);
      add(i - 1, j, left);
      add(i, j + 1, below);
      add(i, j - 1, above);
      add(i - 1, j - 1, diagonal(0, 3, c.s[0], c.e[3], left, above));
      add(i + 1, j + 1, diagonal(1, 2, c.e[1], c.s[2], below, right));
      add(i + 1, j - 1, diagonal(0, 1, c.e[0], c.s[1], above, right));
      add(i - 1, j + 1, diagonal(2, 3, c.e[2], c.s[3], below, left));
    }

  // The two cells of a pair weigh their link from their own outlines and may disagree. The smaller
  // weight goes to both, so a line seen from one side holds in both directions: 0.0001 against 3
  // becomes 0.0001 twice.
  for (std::size_t p = 0; p < graph.size(); ++p)
    for (CellNeighbour& n : graph[p])
      for (CellNeighbour& back : graph[static_cast<std::size_t>(n.cell)])
        if (back.cell == static_cast<std::int32_t>(p)) {
          const double w = std::min(n.weight, back.weight);
          n.weight = w;
          back.weight = w;
        }
  return graph;
}

bool SmoothBetweenBoundaries(ModelSectionData& section, const ararofcomplexM& lines,
                             bool logarithmic) {
  const int Nx = section.LastColumn + 1, Nz = section.LastRow + 1;
  if (Nx < 1 || Nz < 1 || section.ValueLayers.IsEmpty()) return false;
  ararofdoubleM& grid = section.ValueLayers[0];
  if (grid.Length() < Nx) return false;
  // Checked before the graph is built, since the loops below index the grid by the section's cell
  // counts.
  for (int i = 0; i < Nx; ++i)
    if (grid[i].Length() < Nz) return false;
  const CellNeighbourGraph graph = BoundaryNeighbourGraph(section, lines);
  if (graph.empty()) return false;

  std::vector<double> v(graph.size());
  for (int i = 0; i < Nx; ++i)
    for (int j = 0; j < Nz; ++j) {
      const double value = grid[i][j];
      // In logarithms the averages are geometric, so 10 and 1000 meet at 100 and not at 505; the
      // values must then be above 0.
      v[static_cast<std::size_t>(i) * Nz + j] = logarithmic ? std::log(value) : value;
    }
  std::vector<double> next(v.size());
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    // Results go to a second vector, so a sweep reads just the values of the sweep before and does
    // not depend on the order of the cells.
    for (std::size_t p = 0; p < v.size(); ++p) {
      double T = 0.0, sum = 0.0;
      for (const CellNeighbour& n : graph[p]) {
        T += n.weight;
        sum += n.weight * v[static_cast<std::size_t>(n.cell)];
      }
      // The cell weighs T + 1 against T for its neighbours. An inner cell without lines has T =
      // 8.8 and keeps 9.8 / 18.6, about 53 percent, of its value; with T = 0 it stays unchanged.
      // The weights sum to 1, so a uniform grid stays uniform.
      next[p] = (v[p] * (T + 1.0) + sum) / (T + (T + 1.0));
    }
    v.swap(next);
  }
  for (int i = 0; i < Nx; ++i)
    for (int j = 0; j < Nz; ++j) {
      const double value = v[static_cast<std::size_t>(i) * Nz + j];
      grid[i][j] = logarithmic ? std::exp(value) : value;
    }
  return true;
}

}  // namespace qv
