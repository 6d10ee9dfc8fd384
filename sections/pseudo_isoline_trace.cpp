/*
 * Finds the value at a picked point and the curve of equal value that passes closest to it.
 * TraceIsolineAtPoint takes the value from ValueAtPlottedPoint, walks every line of that level
 * with repeated StepIsoline calls, smooths each one and keeps the nearest. The walks share the
 * Visited flags stored in the section's triangles, which must be cleared before a new level is
 * traced. All geometry runs in plotted coordinates, meaning log10 on a logarithmic axis, and is
 * converted back at the end.
 */
#include <algorithm>
#include <cmath>

#include "sections/pseudo_level_geometry.h"
#include "sections/pseudo_section_data.h"

// The isoline through a point of a pseudosection: the value there, interpolated in the
// triangle that holds the point, and the isoline of that value passing nearest to it.
namespace qv {

// A corner exactly at the level does not count as a crossing here, unlike in
// LevelGeometry::Crossed. This also guarantees that InterpolateCrossing gets two different values
// and never divides by zero.
bool StrictlyBetween(double v, double a, double b) {
  return std::min(a, b) < v && v < std::max(a, b);
}

// The B end comes before the A end in the arguments. Level 15 between value 10 at coordinate 2 (A)
// and value 20 at coordinate 4 (B) gives 2 + 5 * 2 / 10 = 3.
double InterpolateCrossing(double level, double valueB, double coordB, double valueA,
                           double coordA) {
  return coordA + (level - valueA) * (coordB - coordA) / (valueB - valueA);
}

// Counts the edges that a ray towards larger x meets; an odd number means inside. A point within
// 1e-10 of a corner in both coordinates is reported as outside.
bool PointInTriangle(const complex& point, const arofcomplexM& corners) {
  const int n = corners.Length();
  for (int i = 0; i < n; ++i)
    if (std::fabs(corners[i].re - point.re) < 1e-10 && std::fabs(corners[i].im - point.im) < 1e-10)
      return false;
  bool inside = false;
  for (int i = 0; i < n; ++i) {
    const complex& p = corners[i];
    const complex& q = corners[(i + 1) % n];
    // Skips edges whose ends lie on the same side of the ray, including horizontal ones, so the
    // division below has a nonzero divisor. Treating an end at exactly the ray's height as not
    // above keeps a shared corner from being counted inconsistently.
    if ((p.im > point.im) == (q.im > point.im)) continue;
    const double x = p.re + (point.im - p.im) * (q.re - p.re) / (q.im - p.im);
    if (x > point.re) inside = !inside;
  }
  return inside;
}

namespace {

// Each inner point becomes the control of an arc between the midpoints of its two segments, so the
// curve passes near the points rather than through them. An open line keeps its true ends by
// straight pieces: 5 points give 3 arcs, hence 37 fine or 13 coarse output points. Neighbouring
// arcs repeat their shared midpoint.
void SmoothPolyline(const arofcomplexM& points, bool closed, arofcomplexM& result,
                    const std::initializer_list<int>& samples) {
  result = arofcomplexM();
  const int n = points.Length();
  if (n == 0) return;
  const auto at = [&](int i) {
    // A closed line ends with its start point; its last point is taken as the second
    // one, so that the arcs run once more round the start.
    const complex& c = closed && i == n - 1 && n > 2 ? points[1] : points[i];
    return PlotPoint{c.re, c.im};
  };
  const auto add = [&](const PlotPoint& p) { result.Append(MakeComplex(p.x, p.z)); };
  if (n <= 2) {
    for (int i = 0; i < n; ++i) add(at(i));
    return;
  }
  const auto mid = [&](int k) { return Midpoint(at(k), at(k + 1)); };
  if (!closed) {
    add(at(0));
    add(mid(0));
  }
  for (int k = 0; k <= n - 3; ++k)
    for (int i : samples) add(ArcSample(mid(k), at(k + 1), mid(k + 1), i));
  if (!closed) {
    add(mid(n - 2));
    add(at(n - 1));
  }
}

}  // namespace

void SmoothPolylineFine(const arofcomplexM& points, bool closed, arofcomplexM& result) {
  SmoothPolyline(points, closed, result, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

void SmoothPolylineCoarse(const arofcomplexM& points, bool closed, arofcomplexM& result) {
  SmoothPolyline(points, closed, result, {0, 5, 10});
}

// The first usable triangle holding the point decides; `value` stays untouched when none does.
bool PseudoSectionData::ValueAtPlottedPoint(double x, double z, double& value) const {
  const LevelGeometry g(*this);
  arofcomplexM corners(3);
  for (int t = 1; t <= g.Count(); ++t) {
    if (!g.Usable(t)) continue;
    for (int c = 0; c < 3; ++c) corners[c] = MakeComplex(g.Corner(t, c).X, g.Corner(t, c).Z);
    if (!PointInTriangle(MakeComplex(x, z), corners)) continue;
    // The plane through the three corners.
    const dVertex3d &a = g.Corner(t, 0), &b = g.Corner(t, 1), &c = g.Corner(t, 2);
    const double x0 = a.X, z0 = a.Z, v0 = a.Value, x1 = b.X, z1 = b.Z, v1 = b.Value, x2 = c.X,
                 z2 = c.Z, v2 = c.Value;
    // L is twice the signed area, and its sign cancels in the final division, so either winding
    // works. Corners (0,0), (4,0), (0,4) with values 10, 20, 30 give -280 / -16 = 17.5 at (1,1).
    const double L = (x1 - x2) * z0 - (x0 - x2) * z1 + (x0 - x1) * z2;
    const double P = (z2 - z1) * v0 + (z0 - z2) * v1 - (z0 - z1) * v2;
    const double Q = (x1 - x2) * v0 + (x2 - x0) * v1 + (x0 - x1) * v2;
    const double R = v0 * (x2 * z1 - x1 * z2) - v1 * (x2 * z0 - x0 * z2) + v2 * (x1 * z0 - x0 * z1);
    value = (x * P + z * Q + R) / L;
    return true;
  }
  return false;
}

// Crosses one triangle from its entry edge to another crossed edge, then moves `triangle` and
// `entryEdge` to the neighbour. A false result has two forms: at the border `crossing` holds the
// new exit point, while at a dead end it keeps its previous value.
bool PseudoSectionData::StepIsoline(int& triangle, int& entryEdge, complex& crossing,
                                    double level) {
  const LevelGeometry g(*this);
  if (!g.Usable(triangle) || entryEdge < 0 || entryEdge > 2) return false;
  TriangleRec& r = Triangles[triangle];
  r.Visited[entryEdge] = 1;
  const auto crosses = [&](int e) {
    return StrictlyBetween(level, g.Corner(triangle, e).Value,
                           g.Corner(triangle, (e + 1) % 3).Value);
  };
  // The two edges other than the entry, lower number first: entry 1 tries 0, then 2.
  const int first = entryEdge == 0 ? 1 : 0;
  const int second = entryEdge == 2 ? 1 : 2;
  int exit = first;
  if (r.Visited[first] || !crosses(first)) {
    r.Visited[first] = 1;
    if (r.Visited[second] || !crosses(second)) return false;
    exit = second;
  }
  const dVertex3d& A = g.Corner(triangle, exit);
  const dVertex3d& B = g.Corner(triangle, (exit + 1) % 3);
  crossing = MakeComplex(InterpolateCrossing(level, B.Value, B.X, A.Value, A.X),
                         InterpolateCrossing(level, B.Value, B.Z, A.Value, A.Z));
  // Only this triangle's side of the shared edge is marked here; the next step marks the
  // neighbour's side as its entry.
  r.Visited[exit] = 1;
  int entry = 0;
  const int next = g.Neighbour(triangle, exit, entry);
  if (next == 0) return false;
  triangle = next;
  entryEdge = entry;
  return true;
}

// Note that z comes before x. Outside the triangles the polyline is returned empty and `value` is
// unchanged; a zero or negative coordinate on a logarithmic axis ends the same way.
void PseudoSectionData::TraceIsolineAtPoint(double& value, arofcomplexM& polyline, double z,
                                            double x, bool coarse) {
  const bool logX = LogarithmicAxis(false), logZ = LogarithmicAxis(true);
  const double px = logX ? std::log10(x) : x, pz = logZ ? std::log10(z) : z;
  polyline = arofcomplexM();
  double level = 0.0;
  if (!ValueAtPlottedPoint(px, pz, level)) return;
  value = level;

  const LevelGeometry g(*this);
  for (int t = 1; t <= g.Count(); ++t)
    for (int e = 0; e < 3; ++e) Triangles[t].Visited[e] = 0;
  // Distances are compared in picture units, so that the differing scales of the two axes do not
  // distort which line is nearest.
  const double mx = MetaX(px), mz = MetaZ(pz);
  double best = 1e30;
  arofcomplexM points, smoothed;
  for (int pass = 0; pass < 2; ++pass) {
    const bool closed = pass == 1;
    for (int t = 1; t <= g.Count(); ++t) {
      if (!g.Usable(t)) continue;
      for (int e = 0; e < 3; ++e) {
        int entry = 0;
        const bool border = g.Neighbour(t, e, entry) == 0;
        const dVertex3d& A = g.Corner(t, e);
        const dVertex3d& B = g.Corner(t, (e + 1) % 3);
        // The first pass starts only at border edges and uses up the open lines. Whatever is still
        // unmarked in the second pass is treated as closed; the reverse order would start open
        // lines in their middle.
        if (border == closed || Triangles[t].Visited[e] ||
            !StrictlyBetween(level, A.Value, B.Value))
          continue;
        complex crossing = MakeComplex(InterpolateCrossing(level, B.Value, B.X, A.Value, A.X),
                                       InterpolateCrossing(level, B.Value, B.Z, A.Value, A.Z));
        points = arofcomplexM();
        points.Append(crossing);
        Triangles[t].Visited[e] = 1;
        int tri = t, edge = e;
        // Every step marks at least one edge: the walk ends.
        for (int steps = 0; steps <= 3 * g.Count(); ++steps) {
          const bool more = StepIsoline(tri, edge, crossing, level);
          // The append must precede the break. At the border it adds the last point; on a closed
          // line the failing step repeats the start crossing, and that extra entry is the slot
          // SmoothPolyline replaces with the second point.
          points.Append(crossing);
          if (!more) break;
        }
        if (coarse)
          SmoothPolylineCoarse(points, closed, smoothed);
        else
          SmoothPolylineFine(points, closed, smoothed);
        double nearest = best;
        // Measures to the sampled points, not to the segments between them, so coarse sampling can
        // affect which line wins.
        for (const complex& p : smoothed)
          nearest = std::min(nearest, std::hypot(MetaX(p.re) - mx, MetaZ(p.im) - mz));
        if (nearest < best) {
          best = nearest;
          polyline = smoothed;
        }
      }
    }
  }
  // Converted only now, because the smoothing and the distances above work on plotted coordinates.
  if (logX || logZ)
    for (complex& p : polyline) {
      if (logX) p.re = std::pow(10.0, p.re);
      if (logZ) p.im = std::pow(10.0, p.im);
    }
}

}  // namespace qv
