/*
 * Supplies the plane geometry behind polygon editing: crossing and inside tests, pixel-distance
 * picking, building and constraining the model frame, node and polygon lookups, and deep copies.
 * It keeps no state of its own; callers pass in the node array, the polygon groups and the axes,
 * and polygons refer to nodes by index. Tests on rings first turn those indices into points, while
 * picking converts model coordinates to pixels so that distances match the screen. Polygon 0 of
 * group 0 is the frame, whose ring holds the outline twice, so several functions skip it or stop
 * halfway through it. Larger z lies deeper, which makes the box bottom the upper limit of z.
 */
#include "modeltools/polygon_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/interpolation.h"
#include "numeric/orientation.h"

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ValidGroup(const AllSpolygon& polygons, int group) {
  return group >= 0 && group < polygons.Length();
}

// Tests the group first, so a bad group index never reaches polygons[group].
bool ValidPolygon(const AllSpolygon& polygons, int group, int polygon) {
  return ValidGroup(polygons, group) && polygon >= 0 && polygon < polygons[group].Length();
}

complex NodePoint(const Tnodes& nodes, int i) {
  return complex{nodes[i].x, nodes[i].z};
}

// The points are a snapshot taken in ring order: nodes moved later are not followed, and the
// indices are used without a range check.
arofcomplexM RingPoints(const arofintM& ring, const Tnodes& nodes) {
  arofcomplexM pts(ring.Length());
  for (int k = 0; k < ring.Length(); ++k) pts[k] = NodePoint(nodes, ring[k]);
  return pts;
}

double RoundHalfEven(double v) {
  return std::nearbyint(v);  // the default rounding mode rounds halves to even
}

}  // namespace

// The lambdas capture by value, so the mapping outlives this call. Neither factor may be 0,
// because the way back divides by it; a negative factor flips the axis. With factor 2 and origin
// 10, value 5 maps to pixel 20 and pixel 20 back to 5.
PixelMapping LinearPixelMapping(double pixelsPerUnitX, double pixelsPerUnitZ, double originX,
                                double originZ) {
  PixelMapping m;
  m.horizontal.toPixel = [=](double v) { return originX + v * pixelsPerUnitX; };
  m.horizontal.fromPixel = [=](double p) { return (p - originX) / pixelsPerUnitX; };
  m.vertical.toPixel = [=](double v) { return originZ + v * pixelsPerUnitZ; };
  m.vertical.fromPixel = [=](double p) { return (p - originZ) / pixelsPerUnitZ; };
  return m;
}

double PixelOfX(const PixelMapping& axes, double x) {
  return axes.horizontal.toPixel(x);
}
double PixelOfZ(const PixelMapping& axes, double z) {
  return axes.vertical.toPixel(z);
}
double XOfPixel(const PixelMapping& axes, double px) {
  return axes.horizontal.fromPixel(px);
}
double ZOfPixel(const PixelMapping& axes, double pz) {
  return axes.vertical.fromPixel(pz);
}

int PolygonParamAsInt(const PolygonParam& value, int fallback) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  auto fromReal = [fallback](double d) {
    // Casting a real outside the int range is undefined in C++, so NaN, infinities and magnitudes
    // above the limit take the fallback.
    if (!std::isfinite(d) || std::abs(d) > 2147483647.0) return fallback;
    return static_cast<int>(RoundHalfEven(d));
  };
  if (const auto* d = std::get_if<double>(&value)) return fromReal(*d);
  if (const auto* s = std::get_if<std::string>(&value)) {
    std::string t = *s;
    // A decimal comma is accepted by turning it into a point, so the text "1,5" is read like
    // "1.5".
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return fallback;
    while (*end == ' ') ++end;
    // Trailing blanks are allowed, but other text after the number rejects the whole value: "12 "
    // gives 12, "12 m" gives the fallback.
    return *end ? fallback : fromReal(d);
  }
  return fallback;
}

// Number of ring positions that start a distinct edge. The frame's ring repeats its outline
// backwards after returning to its first node, so counting stops there: 0 1 2 3 0 3 2 1 gives 4,
// not 8. Other rings count in full. The group and polygon must exist.
int EdgePositions(const AllSpolygon& polygons, int group, int polygon) {
  const arofintM& ring = polygons[group][polygon].ring;
  if (group != 0 || polygon != 0 || ring.IsEmpty()) return ring.Length();
  for (int k = 1; k < ring.Length(); ++k)
    if (ring[k] == ring[0]) return k;
  return ring.Length();
}

// ---- Points, segments and rings ----

bool PointInNodeRing(const complex& point, const arofintM& ring, const Tnodes& nodes) {
  return PointInPolygon(point, RingPoints(ring, nodes));
}

bool NodeSegmentsCross(int a, int b, int c, int d, const Tnodes& nodes) {
  return SegmentsCross(NodePoint(nodes, a), NodePoint(nodes, b), NodePoint(nodes, c),
                       NodePoint(nodes, d));
}

// Finds the turning direction by adding the signed areas of the triangles formed by three
// successive points. Triangles whose centroid falls outside the ring belong to notches and are
// left out. The square (0,0), (10,0), (10,10), (0,10) adds four times 50 and is not reversed; the
// opposite order gives -200 and is.
bool RingIsReversed(const arofcomplexM& r) {
  const int n = r.Length();
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const complex& a = r[i];
    const complex& b = r[(i + 1) % n];
    const complex& c = r[(i + 2) % n];
    const complex centroid{(a.re + b.re + c.re) / 3.0, (a.im + b.im + c.im) / 3.0};
    if (!PointInPolygon(centroid, r)) continue;
    sum += (a.re * (b.im - c.im) + b.re * (c.im - a.im) + c.re * (a.im - b.im)) / 2.0;
  }
  // A sum of 0, as for an empty or flat ring, also counts as reversed, and so does NaN.
  return !(sum > 0.0);
}

bool NodeRingIsReversed(const arofintM& ring, const Tnodes& nodes) {
  return RingIsReversed(RingPoints(ring, nodes));
}

void ReverseRingIfNeeded(arofcomplexM& ring) {
  if (RingIsReversed(ring)) std::reverse(ring.begin(), ring.end());
}

// Takes the line from the first point to the next point that differs from it and looks for a point
// off that line. A ring whose points all coincide, or an empty one, has no such line and counts as
// collinear.
bool RingIsCollinear(const arofcomplexM& r) {
  const int n = r.Length();
  int k = 1;
  while (k < n && r[k].re == r[0].re && r[k].im == r[0].im) ++k;
  for (int j = k + 1; j < n; ++j)
    if (OrientationSign(r[0].re, r[0].im, r[k].re, r[k].im, r[j].re, r[j].im) != 0) return false;
  return true;
}

// Up to three points give at most two segments, which share a point, so there is nothing to
// compare.
bool PathIsSimple(const arofcomplexM& p) {
  const int n = p.Length();
  if (n <= 3) return true;
  for (int i = 0; i + 1 < n; ++i)
    for (int k = 0; k + 1 < n; ++k) {
      // A segment is not compared with itself or with a neighbour it shares a point with. With
      // four points, that leaves the first segment against the third.
      if (i == k || i + 1 == k || k + 1 == i) continue;
      if (SegmentsCross(p[i], p[i + 1], p[k], p[k + 1])) return false;
    }
  return true;
}

// Tests a new position for the last path point: the segment runs from the last but one point to
// `point`, and the stored last point is ignored. The earlier segments tested include the one
// ending at `from`, so the answer relies on SegmentsCross not counting a shared end.
bool PathSegmentCrossesPath(const complex& point, const arofcomplexM& path) {
  const int n = path.Length();
  if (n < 3) return false;
  const complex& from = path[n - 2];
  for (int k = 0; k + 1 <= n - 2; ++k)
    if (SegmentsCross(from, point, path[k], path[k + 1])) return true;
  return false;
}

bool SegmentCrossesGroup(const complex& p1, const complex& p2, int group, const Tnodes& nodes,
                         const AllSpolygon& polygons) {
  if (!ValidGroup(polygons, group)) return false;
  bool crosses = false;
  for (int i = 0; i < polygons[group].Length() && !crosses; ++i)
    ForEachPolygonEdge(polygons, group, i, [&](int a, int b) {
      // Edges touching a node of class 2 or higher do not block the segment. The return leaves
      // just this callback, so `crosses` is checked here to skip the remaining edges after a hit.
      if (crosses || nodes[a].nodeClass >= 2 || nodes[b].nodeClass >= 2) return;
      crosses = SegmentsCross(p1, p2, NodePoint(nodes, a), NodePoint(nodes, b));
    });
  return crosses;
}

// An excludedGroup of -1 matches no group, so the segment is then tested against the whole model.
bool SegmentCrossesOtherGroups(const complex& p1, const complex& p2, int excludedGroup,
                               const Tnodes& nodes, const AllSpolygon& polygons) {
  for (int g = 0; g < polygons.Length(); ++g)
    if (g != excludedGroup && SegmentCrossesGroup(p1, p2, g, nodes, polygons)) return true;
  return false;
}

bool NodeSegmentCrossesPolygon(int a, int b, int group, const Tnodes& nodes,
                               const AllSpolygon& polygons, int polygon) {
  if (!ValidPolygon(polygons, group, polygon)) return false;
  bool crosses = false;
  ForEachPolygonEdge(polygons, group, polygon, [&](int c, int d) {
    // Edges that use node a or b meet the segment at that node and would not be real crossings.
    // The match is by index, so a different node at the same place is not exempt. Unlike
    // SegmentCrossesGroup, node classes play no part here.
    if (crosses || c == a || c == b || d == a || d == b) return;
    crosses = NodeSegmentsCross(a, b, c, d, nodes);
  });
  return crosses;
}

bool NodeSegmentCrossesGroup(int a, int b, int group, const Tnodes& nodes,
                             const AllSpolygon& polygons) {
  if (!ValidGroup(polygons, group)) return false;
  for (int i = 0; i < polygons[group].Length(); ++i)
    if (NodeSegmentCrossesPolygon(a, b, group, nodes, polygons, i)) return true;
  return false;
}

bool PointInOtherGroups(const complex& point, int excludedGroup, const AllSpolygon& polygons,
                        const Tnodes& nodes) {
  for (int g = 0; g < polygons.Length(); ++g) {
    if (g == excludedGroup) continue;
    for (int i = 0; i < polygons[g].Length(); ++i)
      if (PointInNodeRing(point, polygons[g][i].ring, nodes)) return true;
  }
  return false;
}

// Tests one node of each group's first polygon against the polygons of the other group, in both
// directions. One node stands for the whole group only if the outlines do not cross, so crossings
// need a separate test.
bool GroupsNested(int a, int b, const AllSpolygon& polygons, const Tnodes& nodes) {
  if (a == b || !ValidGroup(polygons, a) || !ValidGroup(polygons, b)) return false;
  auto firstNodeInside = [&](int inner, int outer) {
    if (polygons[inner].IsEmpty() || polygons[inner][0].ring.IsEmpty()) return false;
    const complex p = NodePoint(nodes, polygons[inner][0].ring[0]);
    for (int i = 0; i < polygons[outer].Length(); ++i)
      if (PointInNodeRing(p, polygons[outer][i].ring, nodes)) return true;
    return false;
  };
  return firstNodeInside(a, b) || firstNodeInside(b, a);
}

// Compares just the first point of each ring with the other ring, which finds one ring lying
// within the other. Rings that cross while both first points lie outside report false, so edge
// crossings must be tested separately.
bool RingOverlapsModel(const arofcomplexM& ring, const AllSpolygon& polygons, const Tnodes& nodes) {
  if (ring.IsEmpty()) return false;
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      // The frame is passed over because it encloses the model area and is not an obstacle.
      if (g == 0 && i == 0) continue;
      const arofintM& r = polygons[g][i].ring;
      if (PointInNodeRing(ring[0], r, nodes)) return true;
      if (!r.IsEmpty() && PointInPolygon(NodePoint(nodes, r[0]), ring)) return true;
    }
  return false;
}

// The first polygon found in group order wins where polygons overlap. Both results stay -1 when
// the point hits nothing but the frame.
void FindPolygonAtPoint(const AllSpolygon& polygons, int& group, int& polygon, double x, double z,
                        const Tnodes& nodes) {
  group = -1;
  polygon = -1;
  const complex p{x, z};
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      if (g == 0 && i == 0) continue;
      if (PointInNodeRing(p, polygons[g][i].ring, nodes)) {
        group = g;
        polygon = i;
        return;
      }
    }
}

bool PolygonsShareNode(int i, int j, int group, const AllSpolygon& polygons) {
  // Comes before the range check, so equal indices give true even when no such polygon exists.
  if (i == j) return true;
  if (!ValidPolygon(polygons, group, i) || !ValidPolygon(polygons, group, j)) return false;
  const arofintM& a = polygons[group][i].ring;
  const arofintM& b = polygons[group][j].ring;
  for (int va : a)
    for (int vb : b)
      if (va == vb) return true;
  return false;
}

// ---- Picking and measures ----

int NearestNode(const complex& point, const Tnodes& nodes, const PixelMapping& axes,
                double& modelDistance, double& pixelDistance) {
  const double px = PixelOfX(axes, point.re), pz = PixelOfZ(axes, point.im);
  double best = 1e80, bestModel = 0.0;
  int result = 0;
  for (int i = 0; i < nodes.Length(); ++i) {
    const double dx = PixelOfX(axes, nodes[i].x) - px, dz = PixelOfZ(axes, nodes[i].z) - pz;
    const double d2 = dx * dx + dz * dz;
    // On an exact tie an inner node replaces the earlier choice, so an inner node lying on a
    // border node is the one picked. Comparing squared distances saves a root per node.
    if (d2 < best || (d2 == best && nodes[i].kind == nodekind::Inner)) {
      best = d2;
      result = i;
      const double mx = nodes[i].x - point.re, mz = nodes[i].z - point.im;
      bestModel = mx * mx + mz * mz;
    }
  }
  if (nodes.IsEmpty()) {
    modelDistance = 0.0;
    // Index 0 is returned although there is no node; the huge pixel distance is what tells the
    // caller, so check it before using the index.
    pixelDistance = 1e40;
    return 0;
  }
  modelDistance = std::sqrt(bestModel);
  pixelDistance = std::sqrt(best);
  return result;
}

// The point is chosen by pixel distance; modelDistance belongs to that same point and need not be
// the smallest in model units. Without points both indices are -1 and the pixel distance stays at
// 1e10.
void NearestLinePoint(const complex& point, const lines& modelLines, const PixelMapping& axes,
                      double& modelDistance, int& lineIndex, int& pointIndex,
                      double& pixelDistance) {
  const double px = PixelOfX(axes, point.re), pz = PixelOfZ(axes, point.im);
  double best = 1e10;
  lineIndex = -1;
  pointIndex = -1;
  modelDistance = 0.0;
  for (int l = 0; l < modelLines.Length(); ++l) {
    const arofcomplexM& pts = modelLines[l].points;
    for (int j = 0; j < pts.Length(); ++j) {
      const double d = std::hypot(PixelOfX(axes, pts[j].re) - px, PixelOfZ(axes, pts[j].im) - pz);
      if (d < best) {
        best = d;
        lineIndex = l;
        pointIndex = j;
        modelDistance = std::hypot(pts[j].re - point.re, pts[j].im - point.im);
      }
    }
  }
  pixelDistance = best;
}

// Lines with fewer than two points have no segment and cannot be picked. The first of equally near
// segments wins, and no segment at all leaves -1 in both indices and 1e30 as distance.
void NearestLineSegment(const complex& point, const lines& modelLines, const PixelMapping& axes,
                        double& pixelDistance, int& lineIndex, int& segmentIndex) {
  double best = 1e30;
  lineIndex = -1;
  segmentIndex = -1;
  for (int l = 0; l < modelLines.Length(); ++l) {
    const arofcomplexM& pts = modelLines[l].points;
    for (int j = 0; j + 1 < pts.Length(); ++j) {
      const double d = PixelDistanceToSegment(pts[j], pts[j + 1], point, axes);
      if (d < best) {
        best = d;
        lineIndex = l;
        segmentIndex = j;
      }
    }
  }
  pixelDistance = best;
}

// Gives the perpendicular distance when the point lies beside the segment, otherwise twice the
// distance to the nearer end, so that segments the point is beside rank ahead. For (0,0)-(10,0) at
// one pixel per unit, point (5,3) gives 3, while (14,3) is 5 from the end and gives 10.
double PixelDistanceToSegment(const complex& q1, const complex& q2, const complex& p,
                              const PixelMapping& axes) {
  auto strictlyBetween = [](double v, double a, double b) {
    return (a < v && v < b) || (b < v && v < a);
  };
  // Being strictly between the ends in one model coordinate is enough here; for a horizontal or
  // vertical segment the other coordinate can never qualify. A segment of no length fails both and
  // falls to the end distance.
  bool perpendicular = strictlyBetween(p.re, q1.re, q2.re) || strictlyBetween(p.im, q1.im, q2.im);
  const double ax = PixelOfX(axes, q1.re), az = PixelOfZ(axes, q1.im);
  const double bx = PixelOfX(axes, q2.re), bz = PixelOfZ(axes, q2.im);
  const double px = PixelOfX(axes, p.re), pz = PixelOfZ(axes, p.im);
  const double l2 = (ax - bx) * (ax - bx) + (az - bz) * (az - bz);
  // Position of the perpendicular's foot along the segment, 0 at q2 and 1 at q1. The tiny addend
  // avoids dividing by zero when both ends share a pixel.
  const double t = ((px - bx) * (ax - bx) + (pz - bz) * (az - bz)) / (l2 + 1e-18);
  perpendicular = perpendicular && t >= 0.0 && t <= 1.0;
  if (perpendicular)
    return std::abs((bz - az) * px + (ax - bx) * pz + (bx * az - ax * bz) + 1e-50) /
           (std::sqrt(l2) + 1e-50);
  return 2.0 * std::min(std::hypot(px - ax, pz - az), std::hypot(px - bx, pz - bz));
}

namespace {

// Finds the nearest edge first and only then decides whether one of its two ends is close enough
// to be returned as a node. A result of -1 can therefore come with a valid edge in `pick`; without
// any edge, pick.endNode is negative too. An edge shared by polygons is reported for the first
// group that has it.
int PickEdge(const complex& point, const Tnodes& nodes, const AllSpolygon& polygons,
             const PixelMapping& axes, EdgePick& pick, bool freeOnly) {
  pick = EdgePick{};
  double best = 1e30;
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i)
      ForEachPolygonEdge(polygons, g, i, [&](int start, int end) {
        if (freeOnly && (nodes[start].nodeClass >= 2 || nodes[end].nodeClass >= 2)) return;
        const double d =
            PixelDistanceToSegment(NodePoint(nodes, end), NodePoint(nodes, start), point, axes);
        if (d < best) {
          best = d;
          pick.endNode = end;
          pick.startNode = start;
          pick.group = g;
        }
      });
  pick.pixelDistance = best;
  if (pick.endNode < 0) return -1;
  const double px = PixelOfX(axes, point.re), pz = PixelOfZ(axes, point.im);
  auto pixels = [&](int n) {
    return std::hypot(PixelOfX(axes, nodes[n].x) - px, PixelOfZ(axes, nodes[n].z) - pz);
  };
  const double d = pixels(pick.endNode), e = pixels(pick.startNode);
  const double f =
      std::hypot(PixelOfX(axes, nodes[pick.endNode].x) - PixelOfX(axes, nodes[pick.startNode].x),
                 PixelOfZ(axes, nodes[pick.endNode].z) - PixelOfZ(axes, nodes[pick.startNode].z));
  // An end must lie within 7 pixels in the free-edge pick but within 2 in the general one. If both
  // ends are equally far, the start node is taken.
  const double radius = freeOnly ? 7.0 : 2.0;
  const int result = d < e ? (d < radius ? pick.endNode : -1) : (e < radius ? pick.startNode : -1);
  const double nearest = std::min(d, e);
  // An edge of no length on screen: an end within the radius is near.
  pick.nearEnd = nearest < radius && (f <= 0.0 || nearest / f < 0.1);
  // Replaced after the search, so the edge itself was still chosen by its segment distance.
  if (freeOnly) pick.pixelDistance = nearest;
  return result;
}

}  // namespace

int NearestEdgeNode(const complex& point, const Tnodes& nodes, const AllSpolygon& polygons,
                    const PixelMapping& axes, EdgePick& pick) {
  return PickEdge(point, nodes, polygons, axes, pick, false);
}

int NearestFreeEdgeNode(const complex& point, const Tnodes& nodes, const AllSpolygon& polygons,
                        const PixelMapping& axes, EdgePick& pick) {
  return PickEdge(point, nodes, polygons, axes, pick, true);
}

// Moves one coordinate of the point onto the line through a and b and keeps the other. If the
// segment is wider than tall on screen, x stays and z is computed, otherwise the reverse, which
// avoids dividing by the small extent. With a (0,0), b (10,2) and equal scales, (5,4) becomes
// (5,1). The line is not limited to the segment's ends.
void SnapPointToSegmentLine(complex& point, double verticalPixelsPerUnit,
                            double horizontalPixelsPerUnit, const complex& a, const complex& b,
                            const PixelMapping& axes) {
  const double ax = PixelOfX(axes, a.re), az = PixelOfZ(axes, a.im);
  const double bx = PixelOfX(axes, b.re), bz = PixelOfZ(axes, b.im);
  if (std::abs(a.re - b.re) * horizontalPixelsPerUnit >
      std::abs(a.im - b.im) * verticalPixelsPerUnit) {
    const double px = PixelOfX(axes, point.re);
    // Interpolating in pixels keeps the point on the line as drawn, even when an axis is not
    // linear.
    const double pz = bx == ax ? az : az + (bz - az) * (px - ax) / (bx - ax);
    point.im = ZOfPixel(axes, pz);
  } else {
    const double pz = PixelOfZ(axes, point.im);
    const double px = bz == az ? ax : ax + (bx - ax) * (pz - az) / (bz - az);
    point.re = XOfPixel(axes, px);
  }
}

// Angle in degrees from 0 to 180, without a direction of turn. A vector of no length gives 180.
double VectorAngle(const complex& u, const complex& v) {
  const double lu = std::hypot(u.re, u.im), lv = std::hypot(v.re, v.im);
  if (!(lu > 0.0) || !(lv > 0.0)) return 180.0;
  // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
  const double c = std::clamp((u.re * v.re + u.im * v.im) / (lu * lv), -1.0, 1.0);
  return std::abs(std::acos(c)) * 180.0 / kPi;
}

// ---- Model box and frame ----

int BuildModelFrame(Tnodes& nodes, SPolygon& group0, const arofcomplexM& topography,
                    bool useTopography, const ModelBox& box) {
  const double L = box.left, R = box.right;
  arofcomplexM selected;
  if (useTopography) {
    const int n = topography.Length();
    for (int i = 0; i < n; ++i) {
      // Keeps the points inside the box plus one neighbour beyond each side, so the surface can be
      // interpolated at both borders; x must ascend. For a box from 10 to 20, points at 0, 5, 12,
      // 18, 25, 30 leave 5, 12, 18, 25.
      const bool rightOk = i == n - 1 || topography[i + 1].re > L;
      const bool leftOk = i == 0 || topography[i - 1].re < R;
      if (rightOk && leftOk) selected.Append(topography[i]);
    }
    // Without any topography point the frame gets the flat box top.
    if (selected.IsEmpty()) useTopography = false;
  }
  auto surface = [&](double x) { return useTopography ? InterpolatePairs(selected, x) : box.top; };
  auto node = [](double x, double z, int kind) {
    Tnode t;
    t.x = x;
    t.z = z;
    t.kind = kind;
    return t;
  };
  nodes = Tnodes();
  nodes.Append(node(L, surface(L), nodekind::Left));
  nodes.Append(node(L, box.bottom, nodekind::BottomLeft));
  nodes.Append(node(R, box.bottom, nodekind::BottomRight));
  nodes.Append(node(R, surface(R), nodekind::Right));
  if (useTopography)
    for (int i = selected.High(); i >= 0; --i)
      if (selected[i].re > L && selected[i].re < R)
        nodes.Append(node(selected[i].re, surface(selected[i].re), nodekind::Topography));
  const int n = nodes.Length();
  Polygon frame;
  // The ring is the outline 0..n-1, then node 0 again and the outline backwards: for n = 4, 0 1 2
  // 3 0 3 2 1. EdgePositions and ConstrainBorderNode depend on this layout.
  frame.ring = arofintM(2 * n);
  for (int k = 0; k < n; ++k) frame.ring[k] = k;
  frame.ring[n] = 0;
  for (int k = 1; k < n; ++k) frame.ring[n + k] = n - k;
  frame.params[polyparam::Identifier] = std::int32_t{-1};
  group0 = SPolygon();
  group0.Append(frame);
  return n;
}

// Classifies a node by its position, not by its stored kind. The sides are tested before the
// surface, so a top corner is Left or Right. Topography requires coinciding with a frame node; a
// point on the surface line between two frame nodes counts as Inner.
int BorderKindOfPoint(int node, const AllSpolygon& polygons, const Tnodes& nodes,
                      const ModelBox& box) {
  if (node < 0 || node >= nodes.Length()) return nodekind::Inner;
  const double x = nodes[node].x, z = nodes[node].z, tol = 1e-5;
  const double dl = std::abs(x - box.left), dr = std::abs(x - box.right),
               db = std::abs(z - box.bottom);
  if (dl < tol) {
    if (db < tol) return nodekind::BottomLeft;
    if (db > tol) return nodekind::Left;
  }
  if (dr < tol) {
    if (db < tol) return nodekind::BottomRight;
    if (db > tol) return nodekind::Right;
  }
  if (dl > tol && dr > tol && db < tol) return nodekind::Bottom;
  if (!polygons.IsEmpty() && !polygons[0].IsEmpty())
    for (int v : polygons[0][0].ring)
      if (std::hypot(nodes[v].x - x, nodes[v].z - z) < tol) return nodekind::Topography;
  return nodekind::Inner;
}

// Without inner nodes the start values remain, so smallestX exceeds largestX; callers can
// recognise that case by it.
void InnerNodeExtents(double& smallestX, double& largestX, const Tnodes& nodes, double& largestZ) {
  smallestX = 1e30;
  largestX = -1e30;
  largestZ = -1e30;
  for (const Tnode& n : nodes) {
    if (n.kind != nodekind::Inner) continue;
    smallestX = std::min(smallestX, n.x);
    largestX = std::max(largestX, n.x);
    largestZ = std::max(largestZ, n.z);
  }
}

// Sets just the coordinates that the node's kind ties to the box: a Left node keeps its z, a
// Bottom node its x. Inner and Topography nodes stay where they are.
void MoveBorderNodeToBox(Tnode& n, const ModelBox& box) {
  switch (n.kind) {
    case nodekind::Left:
      n.x = box.left;
      break;
    case nodekind::BottomLeft:
      n.x = box.left;
      n.z = box.bottom;
      break;
    case nodekind::Bottom:
      n.z = box.bottom;
      break;
    case nodekind::BottomRight:
      n.x = box.right;
      n.z = box.bottom;
      break;
    case nodekind::Right:
      n.x = box.right;
      break;
    default:
      break;
  }
}

void MoveBorderNodesToBox(Tnodes& nodes, const ModelBox& box) {
  for (Tnode& n : nodes) MoveBorderNodeToBox(n, box);
}

// Checks only coordinates that MoveBorderNodeToBox would leave alone: x of inner and bottom nodes,
// z of inner, left and right nodes. Corners follow the box and are not counted. Without inner or
// bottom nodes the answer is true.
bool BoxHoldsModelNodes(const Tnodes& nodes, const ModelBox& box) {
  double minX = 1e30, maxX = -1e30, maxZ = -1e30;
  bool any = false;
  for (const Tnode& n : nodes) {
    if (n.kind == nodekind::Inner || n.kind == nodekind::Bottom) {
      any = true;
      minX = std::min(minX, n.x);
      maxX = std::max(maxX, n.x);
    }
    if (n.kind == nodekind::Inner || n.kind == nodekind::Left || n.kind == nodekind::Right)
      maxZ = std::max(maxZ, n.z);
  }
  if (!any) return true;
  return box.left <= minX && box.right >= maxX && box.bottom >= maxZ;
}

// Keeps a dragged node on its border by changing z and x, which come in that order. True means its
// kind fixed a coordinate. An inner node returns false, yet its position has still been limited to
// the left, right and bottom of the box.
bool ConstrainBorderNode(int node, const arofcomplexM& topography, bool useTopography,
                         const Tnodes& nodes, const AllSpolygon& polygons, double& z, double& x,
                         const ModelBox& box) {
  if (node < 0 || node >= nodes.Length()) return false;
  int largestFrameNode = -1;
  if (!polygons.IsEmpty() && !polygons[0].IsEmpty()) {
    const arofintM& ring = polygons[0][0].ring;
    // Reads the backward half of the frame ring for the highest frame node number. For 0 1 2 3 0 3
    // 2 1 that is 3, so nodes 0 to 3 are refused with x and z untouched.
    for (int k = EdgePositions(polygons, 0, 0); k < ring.Length(); ++k)
      largestFrameNode = std::max(largestFrameNode, ring[k]);
  }
  if (node <= largestFrameNode) return false;
  // Must come before the switch, since the Topography case looks up the surface at the limited x.
  x = std::max(box.left, std::min(x, box.right));
  z = std::min(z, box.bottom);
  switch (nodes[node].kind) {
    case nodekind::Left:
      x = box.left;
      return true;
    case nodekind::Bottom:
      z = box.bottom;
      return true;
    case nodekind::Right:
      x = box.right;
      return true;
    case nodekind::Topography:
      z = useTopography ? InterpolatePairs(topography, x) : box.top;
      return true;
    default:
      return false;
  }
}

// ---- Queries ----

namespace {

// The three arrays run in parallel: the same position in each describes one polygon.
void AppendRef(PolygonRefs& out, const AllSpolygon& polygons, int g, int i) {
  out.identifiers.Append(PolygonParamAsInt(polygons[g][i].params[polyparam::Identifier]));
  out.groups.Append(g);
  out.polygons.Append(i);
}

// Adds to the list and can only clear allFree, so the caller must initialise both; this lets
// NodesOfGroup collect over several rings. With freeOnly, a fixed or border node is left out of
// the list but still clears allFree.
void DistinctNodes(const arofintM& ring, bool freeOnly, const Tnodes& nodes, arofintM& list,
                   bool& allFree) {
  for (int v : ring) {
    const bool free = nodes[v].fixed == 0 && nodes[v].kind == nodekind::Inner;
    if (!free) allFree = false;
    int pos;
    if (freeOnly && !free) continue;
    if (!FindInRing(v, list, pos)) list.Append(v);
  }
}

}  // namespace

// Lists a polygon once however many of the nodes it uses. The result is emptied first, so an
// unknown group yields empty arrays.
void PolygonsUsingNodes(const arofintM& nodeList, int group, const AllSpolygon& polygons,
                        PolygonRefs& out) {
  out = PolygonRefs{};
  if (!ValidGroup(polygons, group)) return;
  for (int i = 0; i < polygons[group].Length(); ++i) {
    const arofintM& ring = polygons[group][i].ring;
    const bool uses = std::any_of(ring.begin(), ring.end(), [&](int v) {
      return std::find(nodeList.begin(), nodeList.end(), v) != nodeList.end();
    });
    if (uses) AppendRef(out, polygons, group, i);
  }
}

void PolygonsOfGroup(int group, const AllSpolygon& polygons, PolygonRefs& out) {
  out = PolygonRefs{};
  if (!ValidGroup(polygons, group)) return;
  for (int i = 0; i < polygons[group].Length(); ++i) AppendRef(out, polygons, group, i);
}

void PolygonRef(int group, int polygon, const AllSpolygon& polygons, PolygonRefs& out) {
  out = PolygonRefs{};
  if (ValidPolygon(polygons, group, polygon)) AppendRef(out, polygons, group, polygon);
}

// Returns the first group in order whose rings hold the node, frame included. On failure `group`
// keeps its old value.
bool GroupOfNode(int node, int& group, const AllSpolygon& polygons) {
  for (int g = 0; g < polygons.Length(); ++g)
    for (const Polygon& p : polygons[g])
      if (std::find(p.ring.begin(), p.ring.end(), node) != p.ring.end()) {
        group = g;
        return true;
      }
  return false;
}

void NodesOfGroup(bool freeOnly, int group, const AllSpolygon& polygons, arofintM& nodeList,
                  bool& allFree, const Tnodes& nodes) {
  nodeList = arofintM();
  // An unknown group leaves this true with an empty list, so allFree alone does not show that
  // nodes were found.
  allFree = true;
  if (!ValidGroup(polygons, group)) return;
  for (const Polygon& p : polygons[group])
    DistinctNodes(p.ring, freeOnly, nodes, nodeList, allFree);
}

void NodesOfPolygon(bool freeOnly, int group, int polygon, arofintM& nodeList, bool& allFree,
                    const Tnodes& nodes, const AllSpolygon& polygons) {
  nodeList = arofintM();
  allFree = true;
  if (!ValidPolygon(polygons, group, polygon)) return;
  DistinctNodes(polygons[group][polygon].ring, freeOnly, nodes, nodeList, allFree);
}

// Gives the first occurrence; `position` is left unchanged when the value is missing.
bool FindInRing(int value, const arofintM& list, int& position) {
  for (int k = 0; k < list.Length(); ++k)
    if (list[k] == value) {
      position = k;
      return true;
    }
  return false;
}

// Steps forward around the closed ring: in a ring of four, position 3 leads to 0. An empty ring
// gives node -1, and the returned position must not be used then.
int NextRingPos(int position, const arofintM& ring, int& node) {
  const int next = position >= ring.High() ? 0 : position + 1;
  node = ring.IsEmpty() ? -1 : ring[next];
  return next;
}

// Counterpart of NextRingPos: position 0 leads to the last entry, and an empty ring again gives
// node -1.
int PrevRingPos(int position, const arofintM& ring, int& node) {
  const int prev = position <= 0 ? ring.High() : position - 1;
  node = ring.IsEmpty() ? -1 : ring[prev];
  return prev;
}

// Returns the value's position whether it was already there or has just been appended, so the list
// stays free of duplicates if it is filled through this function.
int AddUniqueIndex(arofintM& list, int value) {
  int pos;
  if (FindInRing(value, list, pos)) return pos;
  list.Append(value);
  return list.High();
}

// ---- Deep copies ----

namespace {

// A new array of the copies of every element.
template <class T, class CopyOne>
DynArray<T> CopyEach(const DynArray<T>& source, CopyOne copyOne) {
  DynArray<T> copy(source.Length());
  for (int i = 0; i < source.Length(); ++i) copy[i] = copyOne(source[i]);
  return copy;
}

}  // namespace

// Not an exact duplicate: the copy starts with both merge fields at 0, whatever the source held.
Tnode CopyNodeRecord(const Tnode& node) {
  Tnode copy = node;
  copy.mergeIndex = 0;
  copy.mergeFlag = 0;
  return copy;
}

Tnodes CopyNodes(const Tnodes& nodes) {
  return CopyEach(nodes, CopyNodeRecord);
}

// Fields are copied one by one, so a member added to `line` is missing from copies until it is
// added here too.
lines CopyLines(const lines& source) {
  return CopyEach(source, [](const line& l) {
    line copy;
    copy.points = l.points.Clone();
    copy.values = l.values.Clone();
    copy.name = l.name;
    copy.styleText = l.styleText;
    return copy;  // without the chart's series
  });
}

// The ring is cloned so that editing the copy's node list leaves the source ring as it was, which
// a backup of the model needs.
Polygon CopyPolygon(const Polygon& polygon) {
  Polygon copy;
  copy.ring = polygon.ring.Clone();
  copy.params = polygon.params;
  return copy;
}

SPolygon CopySPolygon(const SPolygon& group) {
  return CopyEach(group, CopyPolygon);
}

AllSpolygon CopyAllPolygons(const AllSpolygon& polygons) {
  return CopyEach(polygons, CopySPolygon);
}

}  // namespace qv
