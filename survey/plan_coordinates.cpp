#include "survey/plan_coordinates.h"

#include <cmath>

#include "numeric/utm.h"

namespace qv {

bool TransformPlanToUtm(LinePlan& plan, std::int32_t& utmZone) {
  if (plan.points.empty()) return false;
  const PlanPoint& first = plan.points.front();
  const UtmPosition start = LatLonToUTM(first.Y, first.X);
  if (start.zone == 0) return false;
  std::vector<UtmPosition> converted;
  for (const PlanPoint& p : plan.points) {
    const UtmPosition u = LatLonToUTMInZone(p.Y, p.X, start.zone);
    if (!std::isfinite(u.easting) || !std::isfinite(u.northing)) return false;
    // One grid for the whole line: southern points keep the first point's false northing.
    const bool shift = (u.zone < 0) != (start.zone < 0);
    const double northing = !shift           ? u.northing
                            : start.zone < 0 ? u.northing + 10000000.0
                                             : u.northing - 10000000.0;
    converted.push_back({u.easting, northing, start.zone});
  }
  for (size_t i = 0; i < plan.points.size(); ++i) {
    plan.points[i].X = converted[i].easting;
    plan.points[i].Y = converted[i].northing;
    plan.points[i].attached = false;
  }
  plan.lines.clear();
  utmZone = start.zone;
  return true;
}

}  // namespace qv
