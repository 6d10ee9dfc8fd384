/*
 * Builds the texts of a pseudosection's export files; writing them is left to the caller. Point
 * coordinates pass through ExportAxes and numbers through DefaultRealText. The table and the
 * outline use raw or outline coordinates with the size of the depth factor, while the data and
 * blanking texts use plotted coordinates with its sign, so texts of the same pair fit over each
 * other. The blanking text depends on BorderRing, which chains the free triangle edges into one
 * ring.
 */
#include "sections/pseudo_contour_exports.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/number_text.h"
#include "sections/pseudo_level_geometry.h"

namespace qv {
namespace {

// Points count from 1 and PointCount lies one past the last; without points the result is below 1
// and the loops do not run.
int LastPoint(const PseudoSectionData& s) {
  return std::min(s.PointCount, s.Vertices.Length()) - 1;
}

std::string Pair(double x, double z) {
  return DefaultRealText(x) + " " + DefaultRealText(z) + "\n";
}

struct BorderEdge {
  int a, b;
  bool used = false;
};

// The ring of border vertices, or empty.
std::vector<int> BorderRing(const PseudoSectionData& s) {
  const LevelGeometry geometry(s);
  std::vector<BorderEdge> edges;
  for (int t = 1; t <= geometry.Count(); ++t) {
    if (!geometry.Usable(t)) continue;
    for (int e = 0; e < 3; ++e) {
      int entry = 0;
      // A neighbour of 0 marks a free edge, which runs from corner e to the next corner.
      if (geometry.Neighbour(t, e, entry) == 0)
        edges.push_back({s.Triangles[t].Vertex[e], s.Triangles[t].Vertex[(e + 1) % 3]});
    }
  }
  if (edges.empty()) return {};
  std::vector<int> ring{edges[0].a, edges[0].b};
  edges[0].used = true;
  // Each edge is taken once: an outline that touches itself at a vertex cannot send the
  // chain round for ever.
  while (ring.back() != ring.front()) {
    const int last = ring.back(), before = ring[ring.size() - 2];
    BorderEdge* next = nullptr;
    for (BorderEdge& e : edges) {
      if (e.used) continue;
      // Edges are matched at either end, because the chain may meet them against their stored
      // direction; one leading straight back to the vertex just left is passed over.
      if ((e.a == last && e.b != before) || (e.b == last && e.a != before)) {
        next = &e;
        break;
      }
    }
    if (!next) break;
    next->used = true;
    ring.push_back(next->a == last ? next->b : next->a);
  }
  // The ring is handed over open, so that the caller can rotate it without a doubled vertex in the
  // middle.
  if (ring.back() == ring.front()) ring.pop_back();
  if (ring.size() < 3) return {};
  return ring;
}

}  // namespace

// With a factor of -2, an offset of 1 and z = 3 this gives 8, and DataZ gives -8; inversion turns
// the sign of both.
double ExportAxes::Z(double z) const {
  return std::fabs(ZFactor) * (z + ZOffset) * (ZInverted ? -1.0 : 1.0);
}

double ExportAxes::DataZ(double z) const {
  return ZFactor * (z + ZOffset) * (ZInverted ? -1.0 : 1.0);
}

std::string XyzTableText(const PseudoSectionData& s, const ExportAxes& axes) {
  std::string text = s.LogScale ? "X Y Z LOG10(Z)\n" : "X Y  Z\n";
  const int last = LastPoint(s);
  for (int i = 1; i <= last; ++i) {
    const dVertex3d& p = s.Vertices[i];
    double v = p.Value * s.ValueFactor;
    double logV = v > 0 ? std::log10(v) : NoValue;
    // The logarithm is nudged by itself, not taken anew: 100 becomes 100.01 and its logarithm 2
    // becomes 2.0002. On a linear scale a small step is added, which also moves a value of 0.
    if (i == 1 && p.Value == s.Vertices[last].Value) {
      if (s.LogScale) {
        v *= 1.0001;
        if (logV != NoValue) logV *= 1.0001;
      } else {
        v += 0.000001;
      }
    }
    text += DefaultRealText(axes.X(p.RawX)) + " " + DefaultRealText(axes.Z(p.RawZ)) + " " +
            DefaultRealText(v);
    if (s.LogScale) text += " " + DefaultRealText(logV);
    text += "\n";
  }
  return text;
}

std::string OutlineBlankingText(PseudoSectionData& s, const ExportAxes& axes) {
  if (s.GridMode) return {};
  // Builds the outline in the section itself, which is why the parameter is not const.
  s.BuildBoundaryOutline();
  std::string text;
  for (const arofcomplexM& polygon : BoundaryOutline) {
    if (polygon.IsEmpty()) continue;
    text += std::to_string(polygon.Length()) + " 0\n";
    for (const complex& p : polygon) text += Pair(axes.X(p.re), axes.Z(p.im));
  }
  return text;
}

std::string SurferDataText(const PseudoSectionData& s, const ExportAxes& axes) {
  std::string text = "X\tY\tZ\n";
  const int last = LastPoint(s);
  for (int i = 1; i <= last; ++i) {
    const dVertex3d& p = s.Vertices[i];
    // X goes out without XFactor, as in SurferBlankingText; changing one alone would shift the
    // data against its blanking.
    text += DefaultRealText(p.X) + "\t" + DefaultRealText(axes.DataZ(p.Z)) + "\t" +
            DefaultRealText(p.Value * s.ValueFactor) + "\n";
  }
  return text;
}

std::optional<std::string> SurferBlankingText(const PseudoSectionData& s, const ExportAxes& axes) {
  std::vector<int> ring = BorderRing(s);
  if (ring.empty()) return std::nullopt;
  const auto& v = s.Vertices;
  const auto leftmost =
      std::min_element(ring.begin(), ring.end(), [&](int a, int b) { return v[a].X < v[b].X; });
  std::rotate(ring.begin(), leftmost, ring.end());
  double area = 0.0;
  for (size_t i = 0; i + 2 < ring.size(); ++i)
    area += SignedTriangleArea(v[ring[i]].X, v[ring[i]].Z, v[ring[i + 1]].X, v[ring[i + 1]].Z,
                               v[ring[i + 2]].X, v[ring[i + 2]].Z);
  if (area > 0) std::reverse(ring.begin(), ring.end());
  std::vector<std::pair<double, double>> points;
  for (int i : ring) points.emplace_back(v[i].X, v[i].Z);
  // Closes the ring. With the box's four corners and the first point once more, a ring of 4
  // vertices gives 4 + 1 + 4 + 1 = 10 points.
  points.push_back(points.front());
  double xmin = 1e30, xmax = -1e30, zmin = 1e30, zmax = -1e30;
  // The box spans all points, not just those on the ring.
  for (int i = 1; i <= LastPoint(s); ++i) {
    xmin = std::min(xmin, v[i].X);
    xmax = std::max(xmax, v[i].X);
    zmin = std::min(zmin, v[i].Z);
    zmax = std::max(zmax, v[i].Z);
  }
  points.insert(points.end(), {{xmin, zmin}, {xmax, zmin}, {xmax, zmax}, {xmin, zmax}});
  points.push_back(points.front());
  std::string text = std::to_string(points.size()) + ", 1\n";
  for (const auto& [x, z] : points) text += Pair(x, axes.DataZ(z));
  return text;
}

int SurferGridSize(int pointCount) {
  // 5 points give 22.4 and so 30, 50 give 71, and 1000 give 316 and so 200; a negative count is
  // taken as 0 before the root.
  const double n = std::clamp(10.0 * std::sqrt(std::max(pointCount, 0)), 30.0, 200.0);
  return static_cast<int>(std::nearbyint(n));
}

// Positive when the points turn counter-clockwise with z upwards: (0,0), (1,0), (0,1) gives 0.5.
// Points on one line give 0.
double SignedTriangleArea(double x0, double z0, double x1, double z1, double x2, double z2) {
  return ((x1 - x0) * (z2 - z0) - (z1 - z0) * (x2 - x0)) / 2;
}

}  // namespace qv
