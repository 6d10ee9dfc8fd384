/*
 * Cuts the vertical mesh edges of the section rows at one level or depth and joins the resulting
 * points into triangles stored as the faces of row 0. The build first interpolates one point per
 * plan position, then triangulates the points by sweeping them in ascending X, and finally copies
 * the triangles into the row's cells. Node 0 is a placeholder, so points are numbered from 1 and
 * the last three entries hold an enclosing triangle. The section meshes must be built for the
 * wanted parameter beforehand, because values are taken from the nodes as they stand.
 */
#include "viewer3d/viewer_slice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

bool CircumCircle(PlanPoint p, PlanPoint c1, PlanPoint c2, PlanPoint c3, PlanPoint& centre,
                  double& radius2) {
  constexpr double eps = 1e-9;
  if ((std::abs(c1.x - c2.x) < eps && std::abs(c2.x - c3.x) < eps) ||
      (std::abs(c1.y - c2.y) < eps && std::abs(c2.y - c3.y) < eps)) {
    // No circle exists here, so `centre` is left untouched and the caller must test `radius2`
    // before using it.
    radius2 = NoValue;
    return true;
  }
  const bool flat12 = std::abs(c1.y - c2.y) < eps, flat23 = std::abs(c2.y - c3.y) < eps;
  // Perpendicular bisectors: through the midpoint of a side, slope -dx/dy.
  const double mx1 = (c1.x + c2.x) / 2, my1 = (c1.y + c2.y) / 2;
  const double mx2 = (c2.x + c3.x) / 2, my2 = (c2.y + c3.y) / 2;
  double xc, yc;
  // A horizontal side has a vertical bisector, whose slope would divide by zero; its x is simply
  // the side's midpoint. Both sides cannot be horizontal here, because that case has already
  // returned.
  if (flat12) {
    const double m2 = -(c3.x - c2.x) / (c3.y - c2.y);
    xc = mx1;
    yc = m2 * (xc - mx2) + my2;
  } else if (flat23) {
    const double m1 = -(c2.x - c1.x) / (c2.y - c1.y);
    xc = mx2;
    yc = m1 * (xc - mx1) + my1;
  } else {
    const double m1 = -(c2.x - c1.x) / (c2.y - c1.y);
    const double m2 = -(c3.x - c2.x) / (c3.y - c2.y);
    // Corners on one sloping line give parallel bisectors, so the centroid stands in for the
    // intersection, which would divide by zero.
    if (std::abs(m1 - m2) < eps) {
      xc = (c1.x + c2.x + c3.x) / 3;
      yc = (c1.y + c2.y + c3.y) / 3;
    } else {
      // Equates the two bisector lines. Corners (0,0), (4,2), (2,6) give slopes -2 and 0.5 through
      // (2,1) and (3,4), hence centre (1,3) and squared radius 10.
      xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
      yc = m1 * (xc - mx1) + my1;
    }
  }
  centre = {xc, yc};
  radius2 = (c2.x - xc) * (c2.x - xc) + (c2.y - yc) * (c2.y - yc);
  const double d2 = (p.x - xc) * (p.x - xc) + (p.y - yc) * (p.y - yc);
  return d2 <= radius2;
}

std::vector<int> SortSlicePointsByX(const arp3d& nodes, int n) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  // Entry i stands for node i + 1, since node 0 is the placeholder. Points with equal X keep their
  // node order, which makes the result repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return nodes[a + 1].NodeX < nodes[b + 1].NodeX; });
  return order;
}

std::string SliceProgressText(int inserted, int n) {
  const double percent = n > 0 ? double(inserted) / n * 100.0 : 0.0;
  return "Building slice..." + FormatValue(percent, 0, true) + "%";
}

std::vector<SliceTriangle> TriangulateSlice(fdata& slice, int n, const SliceProgress& progress) {
  arp3d& P = slice.Nodes;
  auto at = [&](int i) { return PlanPoint{P[i].NodeX, P[i].NodeY}; };
  // Node 1 seeds the bounds, so n must be at least 1.
  double xmin = P[1].NodeX, xmax = xmin, ymin = P[1].NodeY, ymax = ymin;
  for (int i = 1; i <= n; ++i) {
    xmin = std::min(xmin, P[i].NodeX), xmax = std::max(xmax, P[i].NodeX);
    ymin = std::min(ymin, P[i].NodeY), ymax = std::max(ymax, P[i].NodeY);
  }
  // The slice level is kept in the old corners and has to be read before they are reset.
  const double z = slice.Corners.empty() ? 0.0 : slice.Corners[0].NodeZ;
  slice.Corners.assign(4, ViewerNode{});
  const double cx[4] = {xmin, xmax, xmax, xmin}, cy[4] = {ymin, ymin, ymax, ymax};
  for (int k = 0; k < 4; ++k)
    slice.Corners[k].NodeX = cx[k], slice.Corners[k].NodeY = cy[k], slice.Corners[k].NodeZ = z;
  const double dx = xmax - xmin, dy = ymax - ymin, xm = (xmin + xmax) / 2, ym = (ymin + ymax) / 2;
  // The triangle must contain the whole bounding box so that each point falls inside the mesh. For
  // a box from 0 to 100 on both axes the vertices are (-150,-150), (50,250) and (250,-150).
  P[n + 1].NodeX = xm - 2 * dx, P[n + 1].NodeY = ym - 2 * dy;
  P[n + 2].NodeX = xm, P[n + 2].NodeY = ym + 2 * dy;
  P[n + 3].NodeX = xm + 2 * dx, P[n + 3].NodeY = ym - 2 * dy;

  // A triangle with its cached circle: `known` means centre and radius are valid, `complete` that
  // no later point can affect it.
  struct Work {
    SliceTriangle t;
    bool known = false, complete = false;
    PlanPoint centre{};
    double radius2 = 0.0;
  };
  std::vector<Work> tri{{{n + 1, n + 2, n + 3}}};
  std::vector<std::pair<int, int>> edges;
  int inserted = 0;
  for (int index : SortSlicePointsByX(P, n)) {
    if (progress && inserted > 0 && inserted % 100 == 0) progress(inserted, n);
    ++inserted;
    const int p = index + 1;
    const PlanPoint pt = at(p);
    edges.clear();
    for (size_t j = 0; j < tri.size();) {
      Work& w = tri[j];
      if (w.complete) {
        ++j;
        continue;
      }
      bool inside;
      if (w.known) {
        const double d2 =
            (pt.x - w.centre.x) * (pt.x - w.centre.x) + (pt.y - w.centre.y) * (pt.y - w.centre.y);
        inside = d2 <= w.radius2;
      } else {
        inside = CircumCircle(pt, at(w.t.a), at(w.t.b), at(w.t.c), w.centre, w.radius2);
        w.known = w.radius2 != NoValue;
      }
      // Relies on the ascending X order: once a circle ends left of the current point, it also
      // ends left of all later ones. With centre x 10 and radius 5, a point at x 16 completes the
      // triangle.
      if (w.known && w.centre.x + std::sqrt(w.radius2) < pt.x) w.complete = true;
      if (!w.complete && inside) {
        edges.push_back({w.t.a, w.t.b});
        edges.push_back({w.t.b, w.t.c});
        edges.push_back({w.t.c, w.t.a});
        // Order in the table does not matter, so the last triangle fills the gap and `j` stays put
        // to examine it.
        tri[j] = tri.back();
        tri.pop_back();
        continue;  // the moved triangle is examined next
      }
      ++j;
    }
    // An edge shared by two removed triangles appears once in each direction and is cancelled.
    // What remains is the rim of the cavity, and joining each rim edge to the new point keeps the
    // winding that this test depends on.
    for (size_t a = 0; a + 1 < edges.size(); ++a)
      for (size_t b = a + 1; b < edges.size(); ++b)
        if (edges[a].first == edges[b].second && edges[a].second == edges[b].first) {
          edges[a] = {-1, -1};
          edges[b] = {-1, -1};
        }
    for (const auto& e : edges)
      if (e.first >= 0 && e.second >= 0) tri.push_back({{e.first, e.second, p}});
  }
  std::vector<SliceTriangle> result;
  // Indices above n belong to the enclosing triangle, so triangles touching it are dropped.
  for (const Work& w : tri)
    if (w.t.a <= n && w.t.b <= n && w.t.c <= n) result.push_back(w.t);
  return result;
}

std::vector<PlanPoint> SliceBoundary(const arp3d& nodes,
                                     const std::vector<SliceTriangle>& triangles) {
  // Counts uses of each edge regardless of direction; an edge used by a single triangle lies on
  // the outline.
  std::map<std::pair<int, int>, int> uses;
  auto key = [](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  for (const SliceTriangle& t : triangles) {
    ++uses[key(t.a, t.b)];
    ++uses[key(t.b, t.c)];
    ++uses[key(t.a, t.c)];
  }
  std::vector<std::pair<int, int>> outline;
  for (int pass = 0; pass < 3; ++pass)
    for (const SliceTriangle& t : triangles) {
      const std::pair<int, int> e = pass == 0   ? std::make_pair(t.a, t.b)
                                    : pass == 1 ? std::make_pair(t.b, t.c)
                                                : std::make_pair(t.a, t.c);
      if (uses[key(e.first, e.second)] == 1) outline.push_back(e);
    }
  std::vector<PlanPoint> polygon;
  if (outline.empty()) return polygon;
  std::vector<bool> used(outline.size(), false);
  std::vector<int> chain{outline[0].first, outline[0].second};
  used[0] = true;
  // Outline edges may run either way, so each is matched at both ends. The walk stops when the
  // first loop closes or no unused edge continues it, in which case the polygon stays open.
  while (chain.back() != chain.front()) {
    bool found = false;
    for (size_t k = 0; k < outline.size() && !found; ++k) {
      if (used[k]) continue;
      if (outline[k].first == chain.back()) {
        chain.push_back(outline[k].second);
      } else if (outline[k].second == chain.back()) {
        chain.push_back(outline[k].first);
      } else {
        continue;
      }
      used[k] = found = true;
    }
    if (!found) break;
  }
  for (int i : chain) polygon.push_back({nodes[i].NodeX, nodes[i].NodeY});
  return polygon;
}

bool BuildSlice(ViewerScene& scene, const SliceSettings& settings, int parameter,
                const SliceProgress& progress) {
  fdata& slice = scene.Rows[0];
  slice.Visible = settings.Visible;
  if (!settings.Visible) return false;
  double r = StrToValue(settings.DepthText);
  if (r == NoValue) return false;
  const bool depthMode = settings.Mode == SliceMode::DepthBelowSurface;
  // A typed level is an elevation while z grows downwards: level 50 becomes z = -50. The check for
  // a missing number has to come before this sign change.
  if (!depthMode) r = -r;
  slice.Nodes.assign(1, ViewerNode{});
  slice.Corners.assign(4, ViewerNode{});
  const double cx[4] = {0, 100, 100, 0}, cy[4] = {0, 0, 100, 100};
  for (int k = 0; k < 4; ++k) slice.Corners[k] = {cx[k], cy[k], r, 0, 0, 0};
  for (size_t ri = 1; ri < scene.Rows.size(); ++ri) {
    const fdata& row = scene.Rows[ri];
    // `parameter` only filters rows, including those without a mesh (-1); it does not select which
    // value is read.
    if (row.ParamHigh < parameter) continue;
    for (size_t j = 0; j < row.Cells.size(); ++j) {
      if (j < row.CellVisible.size() && !row.CellVisible[j]) continue;
      const std::vector<int>& face = row.Cells[j];
      for (int h : face)
        for (int i : face) {
          const ViewerNode& H = row.Nodes[h];
          const ViewerNode& I = row.Nodes[i];
          // Tries each ordered pair of the face's nodes and keeps those on one vertical with H
          // above I, so each edge is handled in one direction only.
          if (H.NodeX != I.NodeX || H.NodeY != I.NodeY || !(H.NodeZ < I.NodeZ)) continue;
          const double zH = depthMode ? H.NodeZ - H.NodeSurfaceZ : H.NodeZ;
          const double zI = depthMode ? I.NodeZ - I.NodeSurfaceZ : I.NodeZ;
          // The upper end is excluded and the lower included, so a level on a node shared by two
          // stacked edges is taken from one of them. It also guarantees zI > zH for the division
          // below.
          if (!(zH < r && r <= zI)) continue;
          bool present = false;
          for (size_t k = 1; k < slice.Nodes.size() && !present; ++k)
            present = slice.Nodes[k].NodeX == H.NodeX && slice.Nodes[k].NodeY == H.NodeY;
          // Neighbouring faces share edges and section lines may cross; the first value found at a
          // plan position wins, and the triangulation gets no repeated points.
          if (present) continue;
          // Linear in depth: values 100 at 10 and 200 at 20 give 150 at r = 15. In depth mode the
          // node is then placed below its ground, so a surface z of -120 puts it at -105.
          const double value = H.NodeValue + (I.NodeValue - H.NodeValue) * (r - zH) / (zI - zH);
          slice.Nodes.push_back(
              {H.NodeX, H.NodeY, depthMode ? r + H.NodeSurfaceZ : r, 0, 0, value});
        }
    }
  }
  // The placeholder counts too, so at least five real points are needed. Old faces must go, as
  // they index the replaced nodes.
  if (slice.Nodes.size() <= 5) {
    slice.Cells.clear();
    return false;
  }
  const int n = static_cast<int>(slice.Nodes.size()) - 1;
  // Adds the three entries that the triangulation overwrites with its enclosing triangle.
  slice.Nodes.resize(n + 4);
  const std::vector<SliceTriangle> triangles = TriangulateSlice(slice, n, progress);
  slice.Cells.clear();
  if (triangles.size() <= 2) return false;
  for (const SliceTriangle& t : triangles) slice.Cells.push_back({t.a, t.b, t.c});
  return true;
}

void SliceDepthRange(const ViewerScene& scene, SliceMode mode, double& from, double& to) {
  double lo = 1e300, hi = -1e300, deepest = 0.0;
  for (size_t r = 1; r < scene.Rows.size(); ++r) {
    const fdata& row = scene.Rows[r];
    if (row.Nodes.empty()) continue;
    for (const ViewerNode& n : row.Nodes) lo = std::min(lo, n.NodeZ), hi = std::max(hi, n.NodeZ);
    for (const auto& face : row.Cells)
      for (int i : face)
        deepest = std::max(deepest, std::abs(row.Nodes[i].NodeZ - row.Nodes[i].NodeSurfaceZ));
  }
  if (mode == SliceMode::DepthBelowSurface) {
    from = 0.0;
    to = deepest;
  } else {
    // Negating z into elevations swaps the ends: nodes from z = -120 to 80 give levels -80 to 120.
    // Without nodes, or with all at one z, both ends are 0.
    from = hi > lo ? -hi : 0.0;
    to = hi > lo ? -lo : 0.0;
  }
}

}  // namespace qv
