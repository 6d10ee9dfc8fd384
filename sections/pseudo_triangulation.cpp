#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "numeric/array_helpers.h"
#include "sections/pseudo_section_data.h"

// The Delaunay triangulation of a pseudosection's points (Bowyer-Watson, inserting the
// points in x order so that most old triangles are finished early) and the neighbour
// links of its triangles.
namespace qv {
namespace {

// How much larger than the points the super triangle is (see Triangulate).
constexpr double kSuperTriangleScale = 10000.0;

struct WorkTriangle {
  int v[3];
  bool complete = false;
  bool circleKnown = false;
  double xc = 0.0, zc = 0.0, r2 = 0.0;
};

// The circle through three corners. False for a triangle whose three x or three z
// coincide: it has no usable circle.
bool CircumCircle(double x1, double z1, double x2, double z2, double x3, double z3, double& xc,
                  double& zc, double& r2) {
  constexpr double eps = 1e-9;
  if ((std::fabs(x1 - x2) < eps && std::fabs(x2 - x3) < eps) ||
      (std::fabs(z1 - z2) < eps && std::fabs(z2 - z3) < eps))
    return false;
  // The centre is where the perpendicular bisectors of two sides meet.
  if (std::fabs(z2 - z1) < eps) {
    const double m2 = -(x3 - x2) / (z3 - z2);
    const double mx2 = (x2 + x3) / 2, mz2 = (z2 + z3) / 2;
    xc = (x2 + x1) / 2;
    zc = m2 * (xc - mx2) + mz2;
  } else if (std::fabs(z3 - z2) < eps) {
    const double m1 = -(x2 - x1) / (z2 - z1);
    const double mx1 = (x1 + x2) / 2, mz1 = (z1 + z2) / 2;
    xc = (x3 + x2) / 2;
    zc = m1 * (xc - mx1) + mz1;
  } else {
    const double m1 = -(x2 - x1) / (z2 - z1);
    const double m2 = -(x3 - x2) / (z3 - z2);
    const double mx1 = (x1 + x2) / 2, mz1 = (z1 + z2) / 2;
    const double mx2 = (x2 + x3) / 2, mz2 = (z2 + z3) / 2;
    if (m1 == m2) {
      xc = (x1 + x2 + x3) / 3;
      zc = (z1 + z2 + z3) / 3;
    } else {
      xc = (m1 * mx1 - m2 * mx2 + mz2 - mz1) / (m1 - m2);
      zc = m1 * (xc - mx1) + mz1;
    }
  }
  r2 = (x2 - xc) * (x2 - xc) + (z2 - zc) * (z2 - zc);
  return true;
}

// Point indices 1..n in ascending x: kept when already ascending, otherwise sorted.
std::vector<int> OrderByX(const std::vector<double>& x, int n) {
  std::vector<int> order(static_cast<size_t>(n));
  bool ascending = true;
  for (int i = 0; i < n; ++i) {
    order[static_cast<size_t>(i)] = i + 1;
    if (i > 0 && x[static_cast<size_t>(i + 1)] < x[static_cast<size_t>(i)]) ascending = false;
  }
  if (ascending) return order;
  arofdoubleM keys(n), tags(n);
  for (int i = 0; i < n; ++i) {
    keys[i] = x[static_cast<size_t>(i + 1)];
    tags[i] = i + 1;
  }
  HeapSortWithTag(keys, tags, n);
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = static_cast<int>(tags[i]);
  return order;
}

}  // namespace

int PseudoSectionData::Triangulate(int n, bool full) {
  n = std::min({n, PointCount - 1, Vertices.High()});
  if (n < 1) return 0;
  DataLimits();
  ApplyLimitsInForce(100.0);
  if (!full) return 0;

  double xmin, xmax, zmin, zmax;
  PlottedExtent(xmin, xmax, zmin, zmax);
  XMin = xmin;
  XMax = xmax;
  ZMin = zmin;
  ZMax = zmax;
  XRange = XMax - XMin;
  ZRange = ZMax - ZMin;
  if (XRange > 0) MetaScaleX = 1000000.0 / XRange * MetafileScale;
  if (ZRange > 0) MetaScaleZ = 1000000.0 / ZRange * MetafileScale;
  if (n < 3) return 0;

  // Working coordinates: points 1..n, super-triangle corners n + 1..n + 3. Unless the
  // triangulation is to work in metres, depths are stretched onto the x range so that
  // both directions count alike.
  std::vector<double> wx(static_cast<size_t>(n + 4)), wz(static_cast<size_t>(n + 4));
  const bool stretch = !RawTriangulation && XRange > 0 && ZRange > 0;
  for (int i = 1; i <= n; ++i) {
    wx[static_cast<size_t>(i)] = Vertices[i].X;
    wz[static_cast<size_t>(i)] =
        stretch ? XMin + (Vertices[i].Z - ZMin) / ZRange * XRange : Vertices[i].Z;
  }
  double rx = XRange, rz = stretch ? XRange : ZRange;
  if (rx <= 0) rx = rz;
  if (rz <= 0) rz = rx;
  if (!(rx > 0)) return 0;  // every point at one place
  // The super triangle is made far larger than the points, and as wide as it is high:
  // the circles through its corners must not reach the points, or the triangles between
  // points on the hull would go missing from the border. (Only hull triangles flatter
  // than about 1/10000 can still go missing; they would not show.)
  const double mergeDistance = 1e-6 * std::max(rx, rz);
  rx = rz = std::max(rx, rz) * kSuperTriangleScale;
  const double xm = (XMin + XMax) / 2;
  const double zm = stretch ? xm : (ZMin + ZMax) / 2;
  wx[static_cast<size_t>(n + 1)] = xm - 2 * rx;
  wz[static_cast<size_t>(n + 1)] = zm - 2 * rz;
  wx[static_cast<size_t>(n + 2)] = xm;
  wz[static_cast<size_t>(n + 2)] = zm + 2 * rz;
  wx[static_cast<size_t>(n + 3)] = xm + 2 * rx;
  wz[static_cast<size_t>(n + 3)] = zm - 2 * rz;

  const std::vector<int> order = OrderByX(wx, n);
  const size_t capacity = static_cast<size_t>(std::max(4 * n, 16));
  std::vector<WorkTriangle> tri;
  tri.reserve(capacity);
  tri.push_back(WorkTriangle{{n + 1, n + 2, n + 3}});

  struct EdgePair {
    int a, b;
  };
  std::vector<EdgePair> edges;
  // A point at the place of an inserted one (a repeated measurement, or the same place
  // reached by other arithmetic) lies on the circles of all triangles around the first,
  // or just beside them by rounding, and would leave slivers whose made-up circles spoil
  // every later insertion: it is left out of the triangles. Places closer than a
  // millionth of the section count as one.
  std::vector<int> inserted;  // in x order
  for (const int p : order) {
    const double px = wx[static_cast<size_t>(p)], pz = wz[static_cast<size_t>(p)];
    bool repeated = false;
    for (auto q = inserted.rbegin(); q != inserted.rend(); ++q) {
      const size_t qi = static_cast<size_t>(*q);
      if (wx[qi] < px - mergeDistance) break;
      if (std::fabs(wz[qi] - pz) <= mergeDistance) {
        repeated = true;
        break;
      }
    }
    if (repeated) continue;
    inserted.push_back(p);
    edges.clear();
    for (size_t j = 0; j < tri.size();) {
      WorkTriangle& t = tri[j];
      if (t.complete) {
        ++j;
        continue;
      }
      bool inside = true;  // a triangle without a circle is always replaced
      if (!t.circleKnown) {
        const size_t a = static_cast<size_t>(t.v[0]), b = static_cast<size_t>(t.v[1]),
                     c = static_cast<size_t>(t.v[2]);
        t.circleKnown = CircumCircle(wx[a], wz[a], wx[b], wz[b], wx[c], wz[c], t.xc, t.zc, t.r2);
      }
      if (t.circleKnown) {
        if (t.xc + std::sqrt(t.r2) < px) {
          t.complete = true;  // no later point can fall inside
          ++j;
          continue;
        }
        const double dx = px - t.xc, dz = pz - t.zc;
        inside = dx * dx + dz * dz <= t.r2;
      }
      if (!inside) {
        ++j;
        continue;
      }
      edges.push_back({t.v[0], t.v[1]});
      edges.push_back({t.v[1], t.v[2]});
      edges.push_back({t.v[2], t.v[0]});
      tri[j] = tri.back();
      tri.pop_back();
    }
    // Edges shared by two removed triangles lie inside the hole; the rest bound it.
    for (size_t i = 0; i < edges.size(); ++i) {
      for (size_t k = i + 1; k < edges.size(); ++k) {
        if (edges[i].a < 0 || edges[k].a < 0) continue;
        if ((edges[i].a == edges[k].b && edges[i].b == edges[k].a) ||
            (edges[i].a == edges[k].a && edges[i].b == edges[k].b)) {
          edges[i].a = edges[i].b = -1;
          edges[k].a = edges[k].b = -1;
          break;
        }
      }
    }
    for (const EdgePair& e : edges) {
      if (e.a < 0) continue;
      if (tri.size() >= capacity) break;
      tri.push_back(WorkTriangle{{e.a, e.b, p}});
    }
  }

  // Triangles on a corner of the super triangle are not part of the section, nor are
  // flat ones (left between points on one line).
  for (size_t j = 0; j < tri.size();) {
    const WorkTriangle& t = tri[j];
    const auto flat = [&] {
      const size_t a = static_cast<size_t>(t.v[0]), b = static_cast<size_t>(t.v[1]),
                   c = static_cast<size_t>(t.v[2]);
      return (wx[b] - wx[a]) * (wz[c] - wz[a]) - (wz[b] - wz[a]) * (wx[c] - wx[a]) == 0.0;
    };
    if (t.v[0] > n || t.v[1] > n || t.v[2] > n || flat()) {
      tri[j] = tri.back();
      tri.pop_back();
    } else {
      ++j;
    }
  }

  const int count = static_cast<int>(tri.size());
  Triangles = DynArray<TriangleRec>(count + 1);
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < 3; ++c) Triangles[k + 1].Vertex[c] = tri[static_cast<size_t>(k)].v[c];
  return count;
}

void PseudoSectionData::LinkNeighbours(int count) {
  count = std::min(count, Triangles.High());
  std::unordered_map<std::uint64_t, std::int64_t> open;
  open.reserve(static_cast<size_t>(std::max(count, 0)) * 2);
  for (int j = 1; j <= count; ++j) {
    TriangleRec& t = Triangles[j];
    for (int e = 0; e < 3; ++e) {
      t.Neighbour[e] = 0;
      t.NeighbourEdge[e] = 255;
    }
  }
  for (int j = 1; j <= count; ++j) {
    TriangleRec& t = Triangles[j];
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = static_cast<std::uint32_t>(t.Vertex[e]);
      const std::uint32_t b = static_cast<std::uint32_t>(t.Vertex[(e + 1) % 3]);
      const std::uint64_t key = (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
      const auto found = open.find(key);
      if (found == open.end()) {
        open.emplace(key, std::int64_t{j} * 4 + e);
        continue;
      }
      // An edge is shared by two triangles at most; a third one stays unlinked.
      const int k = static_cast<int>(found->second / 4);
      const int ek = static_cast<int>(found->second % 4);
      open.erase(found);
      t.Neighbour[e] = k;
      t.NeighbourEdge[e] = static_cast<std::uint8_t>(ek);
      Triangles[k].Neighbour[ek] = j;
      Triangles[k].NeighbourEdge[ek] = static_cast<std::uint8_t>(e);
    }
  }
  for (int j = 1; j <= count; ++j) {
    TriangleRec& t = Triangles[j];
    for (int e = 0; e < 3; ++e) t.Border[e] = t.Neighbour[e] == 0 ? 1 : 0;
  }
}

void PseudoSectionData::BuildAdjacency(int count) {
  LinkNeighbours(count);
  for (int j = 1; j <= std::min(count, Triangles.High()); ++j) Triangles[j].Hidden = 0;
  TrimBorder(BorderTrimMode);
}

}  // namespace qv
