/*
 * Finds where a point falls on a profile line, and turns distances along a line back into plan
 * points. ProjectOnPolyline drops repeated nodes, asks SegmentProjection for a candidate on each
 * segment and keeps the closest, adding the length of the segments already passed to get the
 * position. If no segment holds the foot, it falls back to the nearest node. CanProject tells
 * whether a set of points suits the line, and the last two functions go the other way through
 * PolylinePointAt.
 */
#include "numeric/profile_projection.h"

#include <algorithm>
#include <cmath>

#include "numeric/arrays.h"

namespace qv {

namespace {

constexpr double kLengthening = 100000.0;

double Distance(PlanPoint a, PlanPoint b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

std::vector<PlanPoint> DistinctNodes(const std::vector<PlanPoint>& line) {
  std::vector<PlanPoint> nodes;
  for (const PlanPoint& p : line)
    if (nodes.empty() || p.x != nodes.back().x || p.y != nodes.back().y) nodes.push_back(p);
  return nodes;
}

// True when v lies strictly between a and moved, or when the lengthening left this
// coordinate where it was.
bool OnBackwardLengthening(double v, double a, double moved) {
  return moved == a || (std::min(a, moved) < v && v < std::max(a, moved));
}

struct Candidate {
  PlanPoint foot;
  double distance = 1e99;
  int side = 1;
};

// Needs a and b to differ, since length divides; DistinctNodes sees to that.
Candidate SegmentProjection(PlanPoint p, PlanPoint a, PlanPoint b, bool first, bool last) {
  const double length = Distance(a, b);
  const PlanPoint unit{(b.x - a.x) / length, (b.y - a.y) / length};
  PlanPoint a1 = a, b1 = b;
  if (first) a1 = {a.x - kLengthening * unit.x, a.y - kLengthening * unit.y};
  if (last) b1 = {b.x + kLengthening * unit.x, b.y + kLengthening * unit.y};
  const PlanPoint d{b1.x - a1.x, b1.y - a1.y};
  const double dd = d.x * d.x + d.y * d.y;
  const double t = ((p.x - a1.x) * d.x + (p.y - a1.y) * d.y) / dd;
  Candidate c;
  c.foot = {a1.x + t * d.x, a1.y + t * d.y};
  // For a = (0, 0), b = (10, 0) and p = (-5, 3) the foot is (-5, 0), on the backward lengthening,
  // so side is -1 and the position becomes -5.
  if (first && OnBackwardLengthening(c.foot.x, a.x, a1.x) &&
      OnBackwardLengthening(c.foot.y, a.y, a1.y))
    c.side = -1;
  // A horizontal or vertical segment has a box without thickness, which rounding of the foot would
  // otherwise miss.
  constexpr double kSlack = 1e-7;
  const bool outside =
      c.foot.x < std::min(a1.x, b1.x) - kSlack || c.foot.x > std::max(a1.x, b1.x) + kSlack ||
      c.foot.y < std::min(a1.y, b1.y) - kSlack || c.foot.y > std::max(a1.y, b1.y) + kSlack;
  if (outside) {
    c.distance = 1e99;
    c.side = 1;
  } else {
    c.distance = std::fabs((p.x - a1.x) * d.y - (p.y - a1.y) * d.x) / std::sqrt(dd);
  }
  if (std::fabs(c.foot.y) < 0.01) c.foot.y = 0.0;
  return c;
}

}  // namespace

ProfileFoot ProjectOnPolyline(const std::vector<PlanPoint>& line, PlanPoint point) {
  ProfileFoot result;
  const std::vector<PlanPoint> nodes = DistinctNodes(line);
  if (nodes.size() < 2) return result;
  const size_t segments = nodes.size() - 1;
  double c = 0.0;
  for (size_t k = 0; k < segments; ++k) {
    const PlanPoint a = nodes[k], b = nodes[k + 1];
    const Candidate cand = SegmentProjection(point, a, b, k == 0, k + 1 == segments);
    // A strict comparison, so the earlier segment wins a tie.
    if (cand.distance < result.offset) {
      result.offset = cand.distance;
      result.footX = cand.foot.x;
      result.footY = cand.foot.y;
      result.position = cand.side * Distance(cand.foot, a) + c;
    }
    c += Distance(a, b);
  }
  // A missed segment reports 1e99, which still beats the initial 1e100, so a value above 1e98
  // means that no segment held the foot. It happens outside a bend: on (0, 0), (10, 0), (10, -10)
  // the point (15, 5) misses both segments and takes node (10, 0) at position 10.
  if (result.offset > 1e98) {
    c = 0.0;
    for (size_t k = 0; k < nodes.size(); ++k) {
      const double d = Distance(point, nodes[k]);
      if (d < result.offset) {
        result.offset = d;
        result.footX = nodes[k].x;
        result.footY = nodes[k].y;
        result.position = c;
      }
      if (k + 1 < nodes.size()) c += Distance(nodes[k], nodes[k + 1]);
    }
  }
  if (std::fabs(result.position) < 1e-5) result.position = 0.0;
  return result;
}

bool CanProject(const std::vector<PlanPoint>& points, const std::vector<PlanPoint>& line,
                bool onePointAlone) {
  if (DistinctNodes(line).size() < 2 || points.empty()) return false;
  bool allAtFirst = true;
  for (const PlanPoint& p : points) {
    if (p.x == NoValue || p.y == NoValue) return false;
    if (p.x != points[0].x || p.y != points[0].y) allAtFirst = false;
  }
  if (allAtFirst && !(onePointAlone && points.size() == 1)) return false;
  const PlanPoint first = line.front(), last = line.back();
  const double length = Distance(first, last);
  const PlanPoint middle{(first.x + last.x) / 2, (first.y + last.y) / 2};
  double sum = 0.0;
  for (const PlanPoint& p : points) sum += Distance(p, middle);
  // A line whose end nodes coincide is refused here, however long its path.
  return length > 0.0 && 10.0 * length >= sum / static_cast<double>(points.size());
}

PlanPoint PointAtRelativeLength(const std::vector<PlanPoint>& line, double t) {
  if (line.size() < 2) return {NoValue, NoValue};
  return PolylinePointAt(line, t);
}

// Maps the mesh range linearly onto 0 .. 1: with a mesh from 100 to 300, distance 150 gives a
// quarter of the line's length.
PlanPoint ProfilePointAtDistance(const std::vector<PlanPoint>& line, double distance,
                                 double meshFirstX, double meshLastX) {
  if (line.size() < 2 || meshLastX == meshFirstX) return {NoValue, NoValue};
  return PointAtRelativeLength(line, (distance - meshFirstX) / (meshLastX - meshFirstX));
}

}  // namespace qv
