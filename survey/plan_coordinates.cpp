/*
 * Turns a line plan's geographic points into metres on one UTM grid, and matches and compares
 * named locations. The conversion fills a side list and writes to the plan only once every point
 * has passed. The location functions work on a point list alone and share no state with it.
 */
#include "survey/plan_coordinates.h"

#include <cctype>
#include <cmath>

#include "numeric/number_text.h"
#include "numeric/utm.h"

namespace qv {

bool TransformPlanToUtm(LinePlan& plan, std::int32_t& utmZone) {
  if (plan.points.empty()) return false;
  const p3& first = plan.points.front();
  const UtmPosition start = LatLonToUTM(first.y, first.x);
  if (start.zone == 0) return false;
  std::vector<UtmPosition> converted;
  for (const p3& p : plan.points) {
    const UtmPosition u = LatLonToUTMInZone(p.y, p.x, start.zone);
    if (!std::isfinite(u.easting) || !std::isfinite(u.northing)) return false;
    // One grid for the whole line: southern points keep the first point's false northing.
    const bool shift = (u.zone < 0) != (start.zone < 0);
    // With a northern first point, a southern point at northing 9,990,000 becomes -10,000, so
    // distances across the equator stay true.
    const double northing = !shift           ? u.northing
                            : start.zone < 0 ? u.northing + 10000000.0
                                             : u.northing - 10000000.0;
    converted.push_back({u.easting, northing, start.zone});
  }
  for (size_t i = 0; i < plan.points.size(); ++i) {
    plan.points[i].x = converted[i].easting;
    plan.points[i].y = converted[i].northing;
  }
  RemoveLines(plan);
  utmZone = start.zone;
  return true;
}

}  // namespace qv

namespace qv {

int MatchLocationLine(ar3& points, const std::string& line) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string text = lower(line);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string name = lower(points[i].name);
    // An empty name would be found in every line.
    if (name.empty() || text.find(name) == std::string::npos) continue;
    const arofdoubleM numbers = SplitToDoubles(line, 0);
    // The first name found decides: a line short of numbers is not tried on later points.
    if (numbers.Length() < 2) return -1;
    points[i].x = numbers[0];
    points[i].y = numbers[1];
    if (numbers.Length() >= 3) points[i].z = numbers[2];
    return static_cast<int>(i);
  }
  return -1;
}

std::vector<bool> RepeatedLocations(const ar3& points) {
  std::vector<bool> red(points.size(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].attached) continue;
    // Looking only forward leaves the last of equal rows unmarked: of three equal checked rows in
    // a run, the first two are red.
    for (std::size_t k = i + 1; k < points.size() && points[k].attached; ++k)
      if (points[k].x == points[i].x && points[k].y == points[i].y) {
        red[i] = true;
        break;
      }
  }
  return red;
}

}  // namespace qv
