#pragma once

#include <cstdint>

// Geographic coordinates on the WGS84 ellipsoid to Universal Transverse Mercator grid
// coordinates (metres), as the readers of GPS-tagged data need them to place a line on
// a map.

namespace qv {

struct UtmPosition {
  double easting = 0.0;   // m, with the false easting of 500000
  double northing = 0.0;  // m, with 10000000 added in the southern hemisphere
  // 1 .. 60, negative in the southern hemisphere.
  std::int32_t zone = 0;
};

// The zone of a point: floor((longitude + 180) / 6) + 1, with the Norway exception (32
// for latitudes 56 to 64 and longitudes 3 to 12) and the Svalbard zones (31, 33, 35, 37
// for latitudes 72 to 84); longitudes are taken modulo 360 first. Positive: the sign of
// the hemisphere is left to LatLonToUTM.
std::int32_t UtmZoneNumber(double longitude, double latitude);

// The transverse Mercator projection (scale 0.9996 on the zone's central meridian) of
// a point given in degrees. A latitude below 0 adds the false northing of 10000000 and
// makes the zone negative. Krueger's series to sixth order in the third flattening:
// well below a millimetre anywhere in a zone, also in the widened Svalbard zones.
// A latitude outside -90 .. 90 or a coordinate that is not finite gives easting and
// northing NaN and zone 0.
UtmPosition LatLonToUTM(double longitude, double latitude);
// The same in a given zone (its sign ignored; the hemisphere follows the latitude), for a
// line that crosses a zone boundary and must stay in one zone. A zone outside 1 .. 60
// gives NaN like a bad latitude.
UtmPosition LatLonToUTMInZone(double longitude, double latitude, std::int32_t zone);

struct GeoPosition {
  double latitude = 0.0;   // degrees
  double longitude = 0.0;  // degrees
};

// Grid coordinates of a zone (negative: southern hemisphere, northing with the false
// northing) back to degrees, by the inverse series of the USGS. Within a zone it agrees
// with LatLonToUTM to well below 1e-6 degree.
GeoPosition UTMToLatLon(std::int32_t zone, double easting, double northing);

}  // namespace qv
