#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/boundary_geometry.h"
#include "engine/mesh_build.h"
#include "engine/res_forward_invers.h"

// A-priori boundaries: the flatness-filter links between parameters that a user-drawn
// line separates are weakened, the more the closer the line passes to the side the two
// parameters share. Each parameter's bounding box is tested against every segment of
// every line; a line through two opposite sides cuts the box across them, a line
// through one side only weakens the link on that side less.
namespace qv {

namespace {

// The boxes are enlarged by this much, so that a line along a grid line crosses the
// boxes on both sides of it.
constexpr double kBoxMargin = 1e-4;

// The sides of a box: 0 top F-G, 1 right G-H, 2 bottom H-I, 3 left I-F. t[2 s] is the
// relative distance of the nearest crossing of side s from its first corner, t[2 s + 1]
// from its second.
struct BoxCrossings {
  std::array<bool, 4> crossed{false, false, false, false};
  std::array<double, 8> t{1, 1, 1, 1, 1, 1, 1, 1};
};

double Distance(const complex& a, const complex& b) {
  return std::hypot(a.re - b.re, a.im - b.im);
}

double Pow4(double v) {
  return v * v * v * v;
}

// The factor of a neighbour across two opposite sides: both crossed, the mean of their
// distances at the neighbour's end to the fourth power; one crossed, the smaller
// distance squared (the distance of an uncrossed side is 1).
double SideFactor(bool first, bool second, double a, double b) {
  if (first && second) return Pow4((a + b) / 2.0);
  if (first || second) {
    const double m = std::min(a, b);
    return m * m;
  }
  return 1.0;
}

// Restores the grid lines that whole-model mode swaps for the extended ones.
class ExtendedGridSwap {
 public:
  explicit ExtendedGridSwap(ResForwardInvers& calc) : calc_(calc) {
    std::swap(calc_.gridX, calc_.nodeX);
    std::swap(calc_.gridTopo, calc_.nodeTopo);
    savedDepth_ = calc_.gridDepth;
    calc_.gridDepth = calc_.nodeDepth.Clone();
  }
  ~ExtendedGridSwap() {
    std::swap(calc_.gridX, calc_.nodeX);
    std::swap(calc_.gridTopo, calc_.nodeTopo);
    calc_.gridDepth = savedDepth_;
  }
  ExtendedGridSwap(const ExtendedGridSwap&) = delete;
  ExtendedGridSwap& operator=(const ExtendedGridSwap&) = delete;

 private:
  ResForwardInvers& calc_;
  arofdoubleM savedDepth_;
};

}  // namespace

double ResForwardInvers::GridNodeZ(int column, double d) const {
  const double S = gridTopo.IsEmpty() ? 0.0 : gridTopo[std::clamp(column, 0, gridTopo.High())];
  const double Zb = gridDepth.IsEmpty() ? 0.0 : gridDepth[gridDepth.High()];
  return NodeHeight(S, d, deepestSurface, Zb, meshDeformation, waterSurface);
}

void ResForwardInvers::ApplyAprioriBoundaries() {
  if (!settings_.BoundaryMode) return;
  if (!WholeModel) {
    CalcBoundaryFactors();
    return;
  }
  ExtendedGridSwap swap(*this);
  CalcBoundaryFactors();
}

void ResForwardInvers::CalcBoundaryFactors() {
  DynArray<arofcomplexM> lines;
  for (const arofcomplexM& line : settings_.BoundaryLines)
    if (line.Length() >= 2) lines.Append(line);
  if (lines.IsEmpty()) return;

  const arPoints& cells = cellMap.parameterCells;
  const ararofintM& map = cellMap.cellParameter;
  // Only parameters with cells take part: static shifts and the second method's
  // parameters have no box.
  const int count = std::min(cells.Length(), FlatnessFilter.Length());
  const arofdoubleM& X = gridX;
  const arofdoubleM& Zd = gridDepth;
  const int lastRow = map.High();
  const auto parameterAt = [&](int c, int r) -> std::int32_t {
    if (r < 0 || r >= map.Length() || c < 0 || c >= map[r].Length()) return NoParameter;
    const std::int32_t p = map[r][c];
    return p >= 0 && p < count ? p : NoParameter;
  };

  DynArray<BoundaryFactorList> factors(count);
  for (int i = 0; i < count; ++i) {
    const Points& own = cells[i];
    if (own.IsEmpty()) continue;
    int B = 10000, C = -10000, D = 10000, E = -10000;
    for (const IntPoint& cell : own) {
      B = std::min(B, cell.x);
      C = std::max(C, cell.x);
      D = std::min(D, cell.y);
      E = std::max(E, cell.y);
    }
    if (B < 0 || D < 0 || C + 1 >= X.Length() || E + 1 >= Zd.Length()) continue;
    const int lastColumn = map.IsEmpty() ? -1 : map[std::min(D, lastRow)].High();

    // The corners F (upper left), G, H, I, each moved outward.
    const std::array<complex, 4> corner = {
        complex{X[B] - kBoxMargin, GridNodeZ(B, Zd[D]) - kBoxMargin},
        complex{X[C + 1] + kBoxMargin, GridNodeZ(C, Zd[D]) - kBoxMargin},
        complex{X[C + 1] + kBoxMargin, GridNodeZ(C, Zd[E + 1]) + kBoxMargin},
        complex{X[B] - kBoxMargin, GridNodeZ(B, Zd[E + 1]) + kBoxMargin}};
    BoxCrossings box;
    for (const arofcomplexM& line : lines)
      for (int k = 0; k + 1 < line.Length(); ++k)
        for (int s = 0; s < 4; ++s) {
          const complex& U = corner[s];
          const complex& V = corner[(s + 1) % 4];
          if (!SegmentsCross(U, V, line[k], line[k + 1])) continue;
          box.crossed[s] = true;
          const complex X0 = LineIntersection(U, V, line[k], line[k + 1]);
          const double length = Distance(U, V);
          const double fromU = Distance(X0, U) / length, fromV = Distance(X0, V) / length;
          if (!std::isfinite(fromU) || !std::isfinite(fromV)) continue;
          box.t[2 * s] = std::min(box.t[2 * s], fromU);
          box.t[2 * s + 1] = std::min(box.t[2 * s + 1], fromV);
        }

    const auto& f = box.crossed;
    const auto& t = box.t;
    const double qR = SideFactor(f[0], f[2], t[1], t[4]);
    const double qL = SideFactor(f[0], f[2], t[0], t[5]);
    const double qB = SideFactor(f[1], f[3], t[3], t[6]);
    const double qA = SideFactor(f[1], f[3], t[2], t[7]);
    BoundaryFactorList& list = factors[i];
    const bool right = C<lastColumn, left = B> 0, below = E<lastRow, above = D> 0;
    for (int r = D; r <= E; ++r) {
      if (right) AddBoundaryFactor(list, parameterAt(C + 1, r), qR);
      if (left) AddBoundaryFactor(list, parameterAt(B - 1, r), qL);
    }
    for (int c = B; c <= C; ++c) {
      if (below) AddBoundaryFactor(list, parameterAt(c, E + 1), qB);
      if (above) AddBoundaryFactor(list, parameterAt(c, D - 1), qA);
    }
    // Corner neighbours: never weaker-linked than the two sides next to them.
    const auto cornerFactor = [&](bool a, bool b, double ta, double tb, double q1, double q2) {
      const double own = a && b ? Pow4((ta + tb) / 2.0) : 1.0;
      return std::min({own, q1, q2});
    };
    if (above && left)
      AddBoundaryFactor(list, parameterAt(B - 1, D - 1),
                        cornerFactor(f[0], f[3], t[0], t[7], qL, qA));
    if (below && right)
      AddBoundaryFactor(list, parameterAt(C + 1, E + 1),
                        cornerFactor(f[1], f[2], t[3], t[4], qB, qR));
    if (above && right)
      AddBoundaryFactor(list, parameterAt(C + 1, D - 1),
                        cornerFactor(f[0], f[1], t[1], t[2], qA, qR));
    if (below && left)
      AddBoundaryFactor(list, parameterAt(B - 1, E + 1),
                        cornerFactor(f[2], f[3], t[5], t[6], qB, qL));
  }

  // The geometric mean of what each neighbour collected.
  for (BoundaryFactorList& list : factors)
    for (BoundaryFactor& e : list) e.Factor = std::exp(e.Factor / e.Count);
  // Both directions of a pair take the smaller factor.
  for (int i = 0; i < count; ++i)
    for (BoundaryFactor& e : factors[i]) {
      if (e.Neighbour < 0 || e.Neighbour >= count) continue;
      for (BoundaryFactor& back : factors[e.Neighbour])
        if (back.Neighbour == i) {
          const double m = std::min(e.Factor, back.Factor);
          e.Factor = m;
          back.Factor = m;
        }
    }
  for (int i = 0; i < count; ++i)
    for (FilterLink& link : FlatnessFilter[i])
      for (const BoundaryFactor& e : factors[i])
        if (e.Neighbour == link.Col) {
          link.Weight *= e.Factor;
          break;
        }
}

}  // namespace qv
