#pragma once

#include <string_view>
#include <vector>

// Finding a UTM zone by country or on a world chart of the zone columns.

namespace qv {

struct CountryZone {
  std::string_view name;
  int zone;  // negative: southern hemisphere
};

// The countries of the zone dialog's list, in its order, each with a typical zone.
const std::vector<CountryZone>& CountryZones();

// The zone at a point of the zone chart, whose x is the zone number and y the latitude:
// round(x) within 1 .. 60, negative south of the equator.
int ZoneAtChartPoint(double x, double latitude);

}  // namespace qv
