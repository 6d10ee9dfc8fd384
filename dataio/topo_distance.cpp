#include "dataio/topo_distance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dataio/point_sets.h"
#include "numeric/array_helpers.h"

namespace qv {

namespace {

// The ends are carried this far at the height of the end points.
constexpr double kExtension = 10000.0;

struct Vertex {
  double x;
  double z;
};

double Length(Vertex a, Vertex b) {
  return std::hypot(b.x - a.x, b.z - a.z);
}

// The topography sorted by x and extended level at both ends; empty without points.
std::vector<Vertex> ExtendedLine(const arofcomplexM& topography) {
  arofcomplexM sorted = CopyComplexes(topography);
  SortPointsByX(sorted);
  std::vector<Vertex> line;
  for (const complex& p : sorted)
    if (std::isfinite(p.re) && std::isfinite(p.im)) line.push_back({p.re, p.im});
  if (line.empty()) return line;
  line.insert(line.begin(), Vertex{line.front().x - kExtension, line.front().z});
  line.push_back(Vertex{line.back().x + kExtension, line.back().z});
  return line;
}

// The first segment i with x[i] <= x <= x[i+1]; outside the line the end segment (both
// are level, so their line continues the ground beyond the extension).
int SegmentOf(const std::vector<Vertex>& line, double x) {
  const int last = static_cast<int>(line.size()) - 2;
  for (int i = 0; i <= last; ++i)
    if (line[i].x <= x && x <= line[i + 1].x) return i;
  return x < line.front().x ? 0 : last;
}

double HeightIn(const std::vector<Vertex>& line, int i, double x) {
  const Vertex a = line[i], b = line[i + 1];
  if (a.x == b.x) return a.z;
  return a.z + (x - a.x) / (b.x - a.x) * (b.z - a.z);
}

}  // namespace

double TopoDistance(const arofcomplexM& topography, double x1, double x2) {
  if (x1 > x2) std::swap(x1, x2);
  const std::vector<Vertex> line = ExtendedLine(topography);
  if (line.empty()) return x2 - x1;
  const int i = SegmentOf(line, x1);
  const int j = SegmentOf(line, x2);
  const Vertex p1{x1, HeightIn(line, i, x1)};
  const Vertex p2{x2, HeightIn(line, j, x2)};
  if (i == j) return Length(p1, p2);
  double sum = Length(p1, line[i + 1]);
  for (int k = i + 1; k < j; ++k) sum += Length(line[k], line[k + 1]);
  return sum + Length(line[j], p2);
}

arofdoubleM TopoDistancesToX(const arofcomplexM& topography, double referenceX,
                             double referenceDistance, const arofdoubleM& distances) {
  arofdoubleM result(distances.Length());
  std::vector<Vertex> line = ExtendedLine(topography);

  // The start vertex: the reference itself, inserted where it splits a segment.
  int start = -1;
  if (!line.empty()) {
    for (int i = 0; i + 1 < static_cast<int>(line.size()); ++i) {
      if (line[i].x < referenceX && referenceX < line[i + 1].x) {
        line.insert(line.begin() + i + 1, Vertex{referenceX, HeightIn(line, i, referenceX)});
        start = i + 1;
        break;
      }
    }
    if (start < 0)
      for (int i = 0; i < static_cast<int>(line.size()); ++i)
        if (line[i].x == referenceX) start = i;
  }

  const int n = static_cast<int>(line.size());
  for (int k = 0; k < distances.Length(); ++k) {
    const double s = distances[k] - referenceDistance;
    const double target = std::fabs(s);
    double advance = 0.0;
    if (start < 0) {
      // No topography, or a reference beyond the line: the ground is level there.
      advance = target;
    } else {
      const int step = s >= 0 ? 1 : -1;
      double sum = 0.0;
      bool reached = false;
      for (int m = start; m + step >= 0 && m + step < n; m += step) {
        const double width = std::fabs(line[m + step].x - line[m].x);
        const double length = Length(line[m], line[m + step]);
        if (length == 0.0) continue;
        if (sum + length <= target) {
          sum += length;
          advance += width;
        } else {
          advance += width * (1.0 - (sum + length - target) / length);
          reached = true;
          break;
        }
      }
      // Beyond the extended line the ground stays level.
      if (!reached) advance += target - sum;
    }
    double x = referenceX + (s >= 0 ? advance : -advance);
    if (std::fabs(x) < 1e-10) x = 0.0;
    result[k] = x;
  }
  return result;
}

double LinearLookup(const arofdoubleM& xs, const arofdoubleM& ys, double x) {
  const int n = std::min(xs.Length(), ys.Length());
  if (n == 0) return 0.0;
  if (n == 1) return ys[0];
  // The segment holding x; on a shared node the later one, outside the end segments.
  int i = 0;
  while (i < n - 2 && x >= xs[i + 1]) ++i;
  const double x1 = xs[i], x2 = xs[i + 1];
  if (x1 == x2) return ys[i];
  return ys[i] + (x - x1) / (x2 - x1) * (ys[i + 1] - ys[i]);
}

}  // namespace qv
