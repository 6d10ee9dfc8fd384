/*
 * Keeps the points of a survey plan projected on its first line and edits that line.
 * UpdateProjections does the projecting, and the functions that replace or remove the line call it
 * again, since foot and position are valid only for the line they were measured on. Points are
 * merged by their current x and y but found again by the delivered x0 and y0.
 */
#include "dataprep/line_plan.h"

#include <cmath>
#include <utility>

#include "numeric/profile_projection.h"

namespace qv {

namespace {

bool Near(double a, double b) {
  return std::abs(a - b) < PlanPointTolerance;
}

}  // namespace

int AddUniquePoint(std::string_view name, ar3& points, std::uint8_t kind, double x, double y,
                   double z) {
  // A repeated position keeps the name and z of its first point; only a kind of 0 is filled in.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (Near(points[i].x, x) && Near(points[i].y, y)) {
      if (points[i].kind == 0) points[i].kind = kind;
      return static_cast<int>(i);
    }
  p3 p;
  p.name = std::string(name);
  p.x = x;
  p.y = y;
  p.z = z;
  p.kind = kind;
  points.push_back(std::move(p));
  return static_cast<int>(points.size()) - 1;
}

int FindPointByXY(const ar3& points, double x0, double y0) {
  for (std::size_t i = 0; i < points.size(); ++i)
    if (Near(points[i].x0, x0) && Near(points[i].y0, y0)) return static_cast<int>(i);
  return 0;
}

std::vector<PlanPoint> PlanLineNodes(const PlanLine& line) {
  std::vector<PlanPoint> nodes;
  nodes.reserve(line.size());
  for (const complex& c : line) nodes.push_back({c.re, c.im});
  return nodes;
}

void UpdateProjections(LinePlan& plan) {
  for (p3& p : plan.points) {
    // Clearing comes before the early return, so no point keeps a foot on a removed line. NoValue
    // in footX marks the missing projection; footY and offset are not reset and mean nothing then.
    p.footX = NoValue;
    p.position = 0.0;
  }
  if (plan.lines.empty() || plan.lines.front().empty()) return;
  const std::vector<PlanPoint> nodes = PlanLineNodes(plan.lines.front());
  for (p3& p : plan.points) {
    if (!p.attached) continue;
    const ProfileFoot foot = ProjectOnPolyline(nodes, {p.x, p.y});
    p.footX = foot.footX;
    p.footY = foot.footY;
    p.position = foot.position;
    p.offset = foot.offset;
    p.line = 0;
  }
}

void ProjectPointsToLines(LinePlan& plan) {
  if (plan.lines.empty()) return;
  plan.activeLine = 1;
  UpdateProjections(plan);
}

int GotoInterpretationMode(LinePlan& plan) {
  ProjectPointsToLines(plan);
  if (plan.lines.empty()) return PlanResultNoLine;
  // An attached point is enough here, even if the line has no length; whether a foot was really
  // found must be read from footX.
  for (const p3& p : plan.points)
    if (p.attached) return PlanResultOk;
  return PlanResultNoLine;
}

bool MayClosePlan(const LinePlan& plan) {
  if (plan.lines.empty()) return true;
  for (const p3& p : plan.points)
    if (p.attached) return true;
  return false;
}

void PointToPoint(LinePlan& plan) {
  if (plan.lines.empty() || plan.lines.front().size() < 2) return;
  // The sort below needs positions along the present line. It also reorders the points themselves,
  // so indexes taken earlier no longer hold.
  ProjectPointsToLines(plan);
  ar3& points = plan.points;
  // A stable sort, so that points at one position keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (points[i - 1].position > points[i].position) {
        std::swap(points[i - 1], points[i]);
        swapped = true;
      }
  }
  PlanLine line;
  if (!points.empty()) line.push_back({points.front().x, points.front().y});
  // Positions 0, 5, 5, 8 give a line through the first, second and fourth point.
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].position > points[i - 1].position) line.push_back({points[i].x, points[i].y});
  plan.lines.assign(1, line);
  // The positions still refer to the replaced line, so they are measured anew.
  UpdateProjections(plan);
}

void RemoveLines(LinePlan& plan) {
  plan.lines.clear();
  plan.activeLine = 0;
  for (p3& p : plan.points) p.attached = false;
  UpdateProjections(plan);
}

}  // namespace qv
