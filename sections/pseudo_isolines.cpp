#include <algorithm>
#include <cmath>

#include "sections/pseudo_level_geometry.h"
#include "sections/pseudo_section_data.h"

// The isolines of the vector image, traced edge by edge through the triangles and
// drawn as curves of quadratic arcs between the midpoints of their segments, and the
// building of the whole vector image.
namespace qv {

void PseudoSectionData::BuildVectorImage() {
  VectorImage.Clear();
  // Nothing to draw: the image is empty rather than that of earlier points.
  if (LevelCount <= 0 || TriangleCount <= 2) return;
  AntiAliasVector = !(PlainVectorImage || SmoothMode || !IsolinesVisible);
  if (FillVectorBands && !SmoothMode) FillTriangles();
  if (IsolinesVisible) {
    if (LabelsVisible) {
      std::fill(std::begin(LabelCacheRect), std::end(LabelCacheRect), -1);
      MakeLineColorsDistinct(IntervalColors, IsolineColors, LevelVisible);
    }
    DrawIsolines();
  }
}

void PseudoSectionData::TraceLevelLine(int triangle, int edge, double level, arofcomplexM& points) {
  const LevelGeometry g(*this);
  const auto add = [&](const PlotPoint& p) { points.Append(MakeComplex(p.x, p.z)); };
  points = arofcomplexM();
  add(g.Crossing(triangle, edge, level));
  Triangles[triangle].Visited[edge] = 1;
  int t = triangle, entry = edge;
  // Every step marks an edge that was not marked before: the walk is bounded even
  // where the neighbour links do not hold.
  for (int steps = 0; steps <= 3 * g.Count(); ++steps) {
    const int exit = g.OtherCrossedEdge(t, entry, level);
    if (exit < 0 || Triangles[t].Visited[exit]) break;
    add(g.Crossing(t, exit, level));
    Triangles[t].Visited[exit] = 1;
    int next = 0;
    const int nb = g.Neighbour(t, exit, next);
    // The border, or back at the start of a closed line.
    if (nb == 0 || Triangles[nb].Visited[next]) break;
    Triangles[nb].Visited[next] = 1;
    t = nb;
    entry = next;
  }
}

void PseudoSectionData::DrawIsolines() {
  const LevelGeometry g(*this);
  const int n = std::min(Levels.Length(), IsolineColors.Length());
  // With one flag per level the flags choose; otherwise every level is drawn.
  const bool chosen = LevelVisible.Length() == Levels.Length();
  arofcomplexM points;
  for (int i = 0; i < n; ++i) {
    if (chosen && !LevelVisible[i]) continue;
    const double level = Levels[i];
    isolineColor_ = IsolineColors[i];
    isolineLevel_ = i;
    for (int t = 1; t <= g.Count(); ++t)
      for (int e = 0; e < 3; ++e) Triangles[t].Visited[e] = 0;
    // Open lines from border to border first, so that what is left is closed.
    for (int pass = 0; pass < 2; ++pass) {
      const bool closed = pass == 1;
      for (int t = 1; t <= g.Count(); ++t) {
        if (!g.Usable(t)) continue;
        for (int e = 0; e < 3; ++e) {
          int entry = 0;
          const bool border = g.Neighbour(t, e, entry) == 0;
          if (border == closed || Triangles[t].Visited[e] || !g.Crossed(t, e, level)) continue;
          TraceLevelLine(t, e, level, points);
          DrawSmoothPolyline(points, closed);
        }
      }
    }
  }
}

void PseudoSectionData::DrawSmoothPolyline(const arofcomplexM& points, bool closed) {
  const int n = points.Length();
  if (n < 2) return;
  VectorShape shape;
  shape.Closed = closed;
  shape.Level = isolineLevel_;
  shape.Color = isolineColor_;
  const auto add = [&](const PlotPoint& p) {
    const IntPoint q{MetaX(p.x), MetaZ(p.z)};
    if (shape.Points.empty() || shape.Points.back().x != q.x || shape.Points.back().y != q.y)
      shape.Points.push_back(q);
  };
  const auto at = [&](int i) { return PlotPoint{points[i].re, points[i].im}; };
  const auto arc = [&](int k, int before, int after) {
    const PlotPoint c = at(k);
    const PlotPoint m0 = Midpoint(at(before), c), m1 = Midpoint(c, at(after));
    for (int i = 0; i <= 10; ++i) add(ArcSample(m0, c, m1, i));
  };
  if (closed && n >= 4) {
    // The last point is the first crossing again; the second one, appended once more,
    // gives the last point its arc, so the curve closes smoothly.
    for (int k = 1; k < n; ++k) arc(k, k - 1, k + 1 < n ? k + 1 : 1);
  } else if (n == 2 || closed) {
    for (int i = 0; i < n; ++i) add(at(i));
  } else {
    add(at(0));
    for (int k = 1; k + 1 < n; ++k) arc(k, k - 1, k + 1);
    add(at(n - 1));
  }
  if (shape.Points.size() >= 2) VectorImage.Shapes.push_back(std::move(shape));
}

}  // namespace qv
