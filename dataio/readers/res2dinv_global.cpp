/*
 * Turns the scanned distance-to-map table into one the line can be placed with, and reads map
 * points off it. The scanned points are sorted, thinned to one per distance and, when they look
 * like degrees, converted to UTM; the table's size and the user's answer then choose its use. The
 * interpolation relies on that ascending, thinned table.
 */
#include "dataio/readers/res2dinv_global.h"

#include <algorithm>
#include <cmath>

#include "numeric/utm.h"
#include "platform/messages.h"

namespace qv::res2dinv {

namespace {

// A table whose points lie this much closer on the map than along the line is in
// degrees.
constexpr double kDegreeRatio = 100.0;

}  // namespace

GlobalUse DecideGlobalUse(const std::vector<GlobalPoint>& scanned, bool batch, ReaderLog& log,
                          const std::string& label) {
  GlobalUse use;
  if (scanned.empty()) return use;
  std::vector<GlobalPoint> points = scanned;
  std::stable_sort(points.begin(), points.end(),
                   [](const GlobalPoint& a, const GlobalPoint& b) { return a.local < b.local; });
  // The stable sort keeps the file's order among equal distances, so the first listed of them
  // stays. Neighbours end up at least kPointTolerance apart, which keeps the division in
  // GlobalPosition away from zero.
  for (const GlobalPoint& p : points)
    if (use.table.empty() || p.local - use.table.back().local >= kPointTolerance)
      use.table.push_back(p);
  if (use.table.size() < 2) {
    log.Note(0, "the global coordinates name fewer than two distances along the line; not used",
             label);
    use.table.clear();
    return use;
  }
  const GlobalPoint& a = use.table[0];
  const GlobalPoint& b = use.table[1];
  // Only the first two points are compared. Distances 0 and 50 with map points 0.0005 apart give
  // 0.05 < 50, so degrees; map points 50 apart give 5000, so metres.
  const bool degrees = kDegreeRatio * std::hypot(b.x - a.x, b.y - a.y) < b.local - a.local;
  if (degrees && (batch || platform::AskYesNo("Would you like recalculate to UTM?", true))) {
    std::int32_t zone = 0;
    for (GlobalPoint& p : use.table) {
      const UtmPosition u = LatLonToUTM(p.x, p.y);
      if (!std::isfinite(u.easting) || !std::isfinite(u.northing)) {
        log.Note(0, "the global coordinates are no longitudes and latitudes; not used", label);
        use.table.clear();
        return use;
      }
      p.x = u.easting;
      p.y = u.northing;
      zone = u.zone;
    }
    use.utmZone = zone;
  }
  if (use.table.size() == 2) {
    use.geocoord = true;
  } else {
    use.electrodes =
        !batch &&
        platform::AskYesNo("Would you like use global coordinates for calculations?", false);
    use.geocoord = !use.electrodes;
  }
  return use;
}

complex GlobalPosition(const std::vector<GlobalPoint>& table, double local) {
  if (table.size() < 2) return table.empty() ? complex{0, 0} : complex{table[0].x, table[0].y};
  // The segment that holds the distance, or the end segment beyond the table.
  const auto above = std::lower_bound(table.begin() + 1, table.end() - 1, local,
                                      [](const GlobalPoint& p, double d) { return p.local < d; });
  // The search leaves out the first and last points, so i runs from 1 to size - 1 and both
  // neighbours exist. With distances 0, 10, 30 and local 40, i is 2 and t is 1.5, which extends
  // the last segment.
  const std::size_t i = static_cast<std::size_t>(above - table.begin());
  const GlobalPoint& a = table[i - 1];
  const GlobalPoint& b = table[i];
  const double t = (local - a.local) / (b.local - a.local);
  return complex{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace qv::res2dinv
