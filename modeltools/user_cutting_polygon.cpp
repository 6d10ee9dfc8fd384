/*
 * Computes the geometry of cutting lines, with no state between calls. One path derives a line
 * from the data: it finds how deep each model column is covered, bridges the gaps and smooths the
 * result. The other serves drawing by hand: the outline is built once, clicks are measured against
 * its edges or tested for lying inside it, and the collected points are then put in left-to-right
 * order. Outlines consist of the surface points from left to right followed by the right and left
 * bottom corners, and callers index them by that layout.
 */
#include "modeltools/user_cutting_polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/point_in_ring.h"
#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

namespace qv {

arofcomplexM CreateFromDataCoverage(const ModelSectionData& section, const Asource& sources) {
  const arofdoubleM& x = section.XNodes;
  const int columns = x.Length() - 1;
  const int rows = section.ZNodes.Length() - 1;
  if (columns < 1 || rows < 1 || section.SurfaceDepth.Length() != x.Length()) return {};
  std::vector<std::vector<bool>> covered(columns, std::vector<bool>(rows, false));
  std::vector<int> coverage(columns, -1);

  for (const source& s : sources) {
    // The arrays may differ in length, so only receivers present in each of them are read.
    const int receivers = std::min({ReceiverCount(s), s.receivers.Length(), s.appObs.Length()});
    for (int r = 0; r < receivers; ++r) {
      const grpar& g = s.receivers[r];
      if (s.appObs[r] == NoValue || g.pseudoDepth == NoValue) continue;
      const double dx = g.pseudoX;
      const double dz = InterpolateXY(x, section.SurfaceDepth, dx) + g.pseudoDepth;
      for (int i = 0; i < columns; ++i) {
        // Both bounds are inclusive: a datum exactly on an inner node counts for the columns on
        // either side of it.
        if (dx < x[i] || dx > x[i + 1]) continue;
        // A column of zero width would divide by zero, so its left node is used.
        const double t = x[i + 1] > x[i] ? (dx - x[i]) / (x[i + 1] - x[i]) : 0.0;
        // From the deepest row upwards, up to the first covered one.
        for (int j = rows - 1; j >= 0 && !covered[i][j]; --j) {
          const double bottom =
              section.NodeZ(i, j + 1) + t * (section.NodeZ(i + 1, j + 1) - section.NodeZ(i, j + 1));
          if (bottom < dz) {
            for (int k = 0; k < j; ++k) covered[i][k] = true;
            coverage[i] = std::max(coverage[i], j - 1);
            break;
          }
        }
      }
    }
  }

  std::vector<bool> has(columns, false);
  std::vector<double> mid(columns), z(columns, 0.0);
  for (int i = 0; i < columns; ++i) {
    mid[i] = (x[i] + x[i + 1]) / 2.0;
    if (coverage[i] < 0) continue;
    has[i] = true;
    z[i] = (section.NodeZ(i, coverage[i] + 1) + section.NodeZ(i + 1, coverage[i] + 1)) / 2.0;
  }
  // The envelope: no column shallower than a straight line between two covered ones.
  std::vector<double> deep = z;
  // The lines are drawn between the original z values, while results go to deep and deepHas.
  // Writing into z or has would let a bridged column act as a support for others.
  std::vector<bool> deepHas = has;
  for (int r = 0; r < columns; ++r)
    for (int s = 0; s < r; ++s) {
      if (!has[s]) continue;
      for (int t = r + 1; t < columns; ++t) {
        if (!has[t]) continue;
        const double line = z[s] + (z[t] - z[s]) * (mid[r] - mid[s]) / (mid[t] - mid[s]);
        // A larger z is deeper. An uncovered column takes its first line unconditionally, because
        // its z of 0 is only a filler. Covered depths 2 at x = 0 and 6 at x = 4 give 3 at x = 1.
        if (!deepHas[r] || line > deep[r]) deep[r] = line;
        deepHas[r] = true;
      }
    }
  int first = -1, last = -1;
  for (int i = 0; i < columns; ++i)
    if (has[i]) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return {};

  std::vector<complex> line;
  line.push_back(complex{x[first], section.NodeZ(first, 0)});
  // No column in this range lacks a depth: an uncovered one lies between first and last, so at
  // least their line has reached it.
  for (int i = first; i <= last; ++i) line.push_back(complex{mid[i], deep[i]});
  line.push_back(complex{x[last + 1], section.NodeZ(last + 1, 0)});
  arofcomplexM result(static_cast<int>(line.size()));
  for (int k = 0; k < result.Length(); ++k) result[k] = line[k];
  for (int k = 1; k + 1 < result.Length(); ++k)
    result[k] = complex{line[k].re, (line[k - 1].im + line[k].im + line[k + 1].im) / 3.0};
  return result;
}

arofcomplexM BuildUserCuttingLine(const arofcomplexM& points, int startSide, int endSide,
                                  complex leftCorner, complex rightCorner) {
  const int n = points.Length();
  if (n == 0) return {};
  const bool rightward = points[n - 1].re > points[0].re;
  // After the swap startSide belongs to the left end. A line drawn from the right side to the left
  // one thus gets both corners.
  if (!rightward) std::swap(startSide, endSide);
  std::vector<complex> line;
  if (startSide == outlineside::Left) line.push_back(leftCorner);
  for (int k = 0; k < n; ++k) line.push_back(points[rightward ? k : n - 1 - k]);
  if (endSide == outlineside::Right) line.push_back(rightCorner);
  arofcomplexM result(static_cast<int>(line.size()));
  for (int k = 0; k < result.Length(); ++k) result[k] = line[k];
  return result;
}

double PixelDistanceToSegment(double ax, double ay, double bx, double by, double px, double py) {
  const auto strictlyBetween = [](double v, double e1, double e2) {
    return (v > e1 && v < e2) || (v > e2 && v < e1);
  };
  const double ex = ax - bx, ey = ay - by;
  const double l2 = ex * ex + ey * ey;
  // t runs from 0 at b to 1 at a. The small addend keeps a segment of zero length from dividing by
  // zero.
  const double t = ((px - bx) * ex + (py - by) * ey) / (l2 + 1e-18);
  if ((strictlyBetween(px, ax, bx) || strictlyBetween(py, ay, by)) && t >= 0.0 && t <= 1.0)
    return std::abs((by - ay) * px + (ax - bx) * py + (bx * ay - ax * by) + 1e-50) /
           (std::sqrt(l2) + 1e-50);
  // For a segment from (0, 0) to (10, 0), the point (5, 2) is at distance 2 by the branch above,
  // while (12, 0) gets 4 here.
  return 2.0 * std::min(std::hypot(px - ax, py - ay), std::hypot(px - bx, py - by));
}

arofcomplexM BuildModelOutline(const arofdoubleM& xNodes, const arofdoubleM& surface,
                               const arofdoubleM& zNodes) {
  const int n = xNodes.Length();
  if (n < 2 || surface.Length() != n || zNodes.IsEmpty()) return {};
  double highest = surface[0];
  for (int i = 1; i < n; ++i) highest = std::max(highest, surface[i]);
  // With a deepest node of 50 and surface values from -3 to 4, the bottom lies at 54.
  const double bottom = zNodes[zNodes.High()] + highest;
  arofcomplexM outline(n + 2);
  for (int i = 0; i < n; ++i) outline[i] = complex{xNodes[i], surface[i]};
  outline[n] = complex{xNodes[n - 1], bottom};
  outline[n + 1] = complex{xNodes[0], bottom};
  return outline;
}

bool InsideModelOutline(const arofcomplexM& outline, double x, double z) {
  // Vertices are settled first, so the answer there does not depend on how PointInRing treats
  // corners.
  for (int i = 0; i < outline.Length(); ++i)
    if (std::abs(outline[i].re - x) < 1e-10 && std::abs(outline[i].im - z) < 1e-10) return false;
  return PointInRing(outline, x, z);
}

}  // namespace qv
