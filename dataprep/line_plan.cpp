#include "dataprep/line_plan.h"

#include <cmath>

namespace qv {

namespace {

bool SamePlace(const PlanPoint& p, double X, double Y) {
  return std::abs(p.X - X) < PlanPointTolerance && std::abs(p.Y - Y) < PlanPointTolerance;
}

int FindPoint(const LinePlan& plan, double X, double Y) {
  for (std::size_t i = 0; i < plan.points.size(); ++i)
    if (SamePlace(plan.points[i], X, Y)) return static_cast<int>(i);
  return -1;
}

}  // namespace

int AddUniquePoint(std::string_view name, LinePlan& plan, bool marker, double X, double Y,
                   double Z) {
  const int found = FindPoint(plan, X, Y);
  if (found >= 0) {
    if (marker) plan.points[static_cast<std::size_t>(found)].marker = true;
    return found;
  }
  PlanPoint p;
  p.name = std::string(name);
  p.X = X;
  p.Y = Y;
  p.Z = Z;
  p.marker = marker;
  plan.points.push_back(p);
  return static_cast<int>(plan.points.size()) - 1;
}

int FindPointByXY(const LinePlan& plan, double X, double Y) {
  const int found = FindPoint(plan, X, Y);
  return found < 0 ? 0 : found;
}

void ProjectPlanPoints(LinePlan& plan) {
  for (PlanPoint& p : plan.points) p.attached = false;
  if (plan.lines.empty()) return;
  const PlanLine& line = plan.lines.front();
  const double dx = line.second.re - line.first.re;
  const double dy = line.second.im - line.first.im;
  const double length = std::hypot(dx, dy);
  if (!(length >= PlanPointTolerance)) return;
  for (PlanPoint& p : plan.points) {
    // t: the foot's fraction of the way from the first to the second end point.
    const double t = ((p.X - line.first.re) * dx + (p.Y - line.first.im) * dy) / (length * length);
    p.projected = complex{line.first.re + t * dx, line.first.im + t * dy};
    p.alongLine = t * length;
    p.attached = true;
  }
}

int GotoInterpretationMode(LinePlan& plan) {
  ProjectPlanPoints(plan);
  for (const PlanPoint& p : plan.points)
    if (p.attached) return PlanResultOk;
  return PlanResultNoLine;
}

}  // namespace qv
