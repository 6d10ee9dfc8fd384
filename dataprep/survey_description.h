#pragma once

#include <string>

#include "numeric/arrays.h"

// The one-line descriptions of a loaded survey: its kind, sizes and arrays for the
// status bar, and the position and direction of the line for the print-information
// block and the project information.

namespace qv {

struct MainState;

// Where the map service's description of a place comes from. The window asks the map
// service; OfflineLocationHost knows nothing (no network).
class SurveyLocationHost {
 public:
  virtual ~SurveyLocationHost() = default;
  // The address, latitude/longitude and elevation of a point of the UTM zone (negative
  // zones lie in the southern hemisphere); empty when the service cannot tell.
  virtual std::string LocationText(int utmZone, double easting, double northing) = 0;
};

class OfflineLocationHost : public SurveyLocationHost {
 public:
  std::string LocationText(int, double, double) override { return {}; }
};

// "Land survey, 48 electrodes, 510/512 records, arrays:dipole-dipole,pole-dipole": the
// kind of survey, the electrodes, the records counted (with a resistance, a positive
// weight and active) out of all, and the array kinds of the counted records. Empty
// without records.
std::string DescribeSurvey(const MainState& state);

// The location text of the centre of the geographic line points, then " length: ",
// the length of the polyline, " m azimuth: ", the bearing from the first to the last
// point with its direction name and " deg". Empty with fewer than two points.
// geoCoords: easting in re, northing in im.
std::string DescribeLineGeometry(const arofcomplexM& geoCoords, int utmZone,
                                 SurveyLocationHost& host);

// The bearing in degrees of the direction (north, east), clockwise from north, and in
// `name` the nearest of "N", "NE", "E", "SE", "S", "SW", "W", "NW". The zero vector
// (first and last point of a line coinciding) gives 0 and "N".
double CompassBearing(double north, double east, std::string& name);

}  // namespace qv
