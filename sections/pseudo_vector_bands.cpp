#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sections/pseudo_level_geometry.h"
#include "sections/pseudo_section_data.h"

// The colour bands of the vector image: every triangle is cut by the levels that cross
// it into one polygon per level interval. Where a level cuts a triangle, the boundary
// is the stretch of the isoline's smooth curve that lies in that triangle, so the
// bands meet the isolines and the bands of the neighbouring triangles.
namespace qv {

bool FillVectorBands = true;
bool PlainVectorImage = true;

namespace {

// One entry of a band outline, in the order of the triangle's perimeter (corner 0,
// edge 0, corner 1, edge 1, corner 2, edge 2).
struct OutlineItem {
  int corner = -1;  // a corner of the triangle, or -1 for a crossing
  int bound = -1;   // crossing: 0 the band's lower level, 1 its upper one
  int edge = -1;    // crossing: the edge it lies on
};

}  // namespace

int PseudoSectionData::MetaX(double x) const {
  const double v = std::nearbyint((x - XMin) * MetaScaleX);
  // Far outside the picture (or no number at all): pinned, never an overflow.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

int PseudoSectionData::MetaZ(double z) const {
  const double v = std::nearbyint((z - ZMin) * MetaScaleZ);
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

void PseudoSectionData::FillTriangles() {
  const int count = std::min(TriangleCount, Triangles.High());
  for (int t = 1; t <= count; ++t)
    if (!Triangles[t].Hidden) FillTriangleBands(t);
}

void PseudoSectionData::FillTriangleBands(int triangle) {
  const LevelGeometry g(*this);
  if (!g.Usable(triangle)) return;
  // Levels and interval colours may come from a stored colour-scale line: use only
  // the levels that have a colour on both sides.
  const int n = std::min(Levels.Length(), IntervalColors.Length() - 1);
  if (n < 1) return;
  const auto colorOf = [&](int interval) {
    return IntervalColors[std::clamp(interval, 0, IntervalColors.High())];
  };
  double v[3];
  for (int c = 0; c < 3; ++c) v[c] = g.Corner(triangle, c).Value;

  std::vector<PlotPoint> outline;
  const auto emit = [&](std::int32_t color) {
    VectorShape shape;
    shape.Filled = true;
    shape.Color = color;
    for (const PlotPoint& p : outline) {
      const IntPoint q{MetaX(p.x), MetaZ(p.z)};
      if (shape.Points.empty() || shape.Points.back().x != q.x || shape.Points.back().y != q.y)
        shape.Points.push_back(q);
    }
    while (shape.Points.size() > 1 && shape.Points.back().x == shape.Points.front().x &&
           shape.Points.back().y == shape.Points.front().y)
      shape.Points.pop_back();
    if (shape.Points.size() >= 3) VectorImage.Shapes.push_back(std::move(shape));
  };

  // The levels that cut the triangle, in ascending order.
  std::vector<int> cutting;
  for (int i = 0; i < n; ++i) {
    const bool a0 = AboveLevel(v[0], Levels[i]), a1 = AboveLevel(v[1], Levels[i]),
               a2 = AboveLevel(v[2], Levels[i]);
    if (a0 != a1 || a1 != a2) cutting.push_back(i);
  }
  std::stable_sort(cutting.begin(), cutting.end(),
                   [&](int a, int b) { return Levels[a] < Levels[b]; });

  if (cutting.empty()) {
    // One interval holds the whole triangle: the first level not below its values.
    const double top = std::max({v[0], v[1], v[2]});
    int interval = n;
    for (int i = 0; i < n; ++i)
      if (Levels[i] >= top) {
        interval = i;
        break;
      }
    outline.clear();
    for (int c = 0; c < 3; ++c) {
      const dVertex3d& p = g.Corner(triangle, c);
      outline.push_back({p.X, p.Z});
    }
    emit(colorOf(interval));
    return;
  }

  const int m = static_cast<int>(cutting.size());
  for (int band = 0; band <= m; ++band) {
    const bool hasLower = band > 0, hasUpper = band < m;
    const double lower = hasLower ? Levels[cutting[band - 1]] : 0.0;
    const double upper = hasUpper ? Levels[cutting[band]] : 0.0;
    const auto inBand = [&](double value) {
      return (!hasLower || AboveLevel(value, lower)) && (!hasUpper || !AboveLevel(value, upper));
    };

    // The straight outline of the band: its corners and the crossings of its levels.
    std::vector<OutlineItem> items;
    for (int e = 0; e < 3; ++e) {
      if (inBand(v[e])) items.push_back({e, -1, -1});
      const bool rising = v[e] < v[(e + 1) % 3];
      const int order[2] = {rising ? 0 : 1, rising ? 1 : 0};
      for (int bound : order) {
        if (bound == 0 && hasLower && g.Crossed(triangle, e, lower)) items.push_back({-1, 0, e});
        if (bound == 1 && hasUpper && g.Crossed(triangle, e, upper)) items.push_back({-1, 1, e});
      }
    }
    const int k = static_cast<int>(items.size());
    if (k == 0) continue;
    // The two crossings of a level follow each other around the outline; start where
    // no pair is cut in two.
    const auto pairs = [&](int a, int b) {
      return items[a].corner < 0 && items[b].corner < 0 && items[a].bound == items[b].bound;
    };
    int start = 0;
    for (int i = 0; i < k; ++i)
      if (items[i].corner >= 0 || !pairs((i + k - 1) % k, i)) {
        start = i;
        break;
      }

    outline.clear();
    for (int step = 0; step < k; ++step) {
      const OutlineItem& item = items[(start + step) % k];
      if (item.corner >= 0) {
        const dVertex3d& p = g.Corner(triangle, item.corner);
        outline.push_back({p.X, p.Z});
        continue;
      }
      const double level = item.bound == 0 ? lower : upper;
      const OutlineItem& next = items[(start + step + 1) % k];
      if (step + 1 < k && pairs((start + step) % k, (start + step + 1) % k)) {
        // The level's curve through the triangle, from this edge to the next one.
        const int e1 = item.edge, e2 = next.edge;
        const PlotPoint q1 = g.Crossing(triangle, e1, level);
        const PlotPoint q2 = g.Crossing(triangle, e2, level);
        // Q0 and Q3: the crossings of the same level on the far edges of the
        // neighbours; missing at the border.
        const auto beyond = [&](int e, PlotPoint& q) {
          int entry = 0;
          const int nb = g.Neighbour(triangle, e, entry);
          if (nb == 0) return false;
          const int far = g.OtherCrossedEdge(nb, entry, level);
          if (far < 0) return false;
          q = g.Crossing(nb, far, level);
          return true;
        };
        PlotPoint q0, q3;
        const bool hasQ0 = beyond(e1, q0), hasQ3 = beyond(e2, q3);
        const PlotPoint m0 = hasQ0 ? Midpoint(q0, q1) : q1;
        const PlotPoint m1 = Midpoint(q1, q2);
        const PlotPoint m2 = hasQ3 ? Midpoint(q2, q3) : q2;
        for (int i = 5; i <= 10; ++i)
          outline.push_back(i == 5 && !hasQ0 ? q1 : ArcSample(m0, q1, m1, i));
        for (int i = 0; i <= 5; ++i)
          outline.push_back(i == 5 && !hasQ3 ? q2 : ArcSample(m1, q2, m2, i));
        ++step;
      } else {
        outline.push_back(g.Crossing(triangle, item.edge, level));
      }
    }
    const int interval = hasUpper ? cutting[band] : (hasLower ? cutting[band - 1] + 1 : 0);
    emit(colorOf(interval));
  }
}

}  // namespace qv
