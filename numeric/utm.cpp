/*
 * Converts between longitude and latitude in degrees and UTM zone, easting and northing in metres.
 * The forward way picks a zone by longitude and latitude, then evaluates Krueger's series with
 * coefficients computed once. The inverse uses a different, shorter series, so a round trip agrees
 * closely but not bit for bit. In both directions a negative zone means the southern hemisphere,
 * whose northings are shifted by 10000000.
 */
#include "numeric/utm.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace qv {

namespace {

// WGS84.
constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kScale = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;

constexpr double kDegree = std::numbers::pi / 180.0;

// The constants of Krueger's series in the third flattening n.
struct KruegerSeries {
  double rectifyingRadius;  // A: the meridian arc per radian of rectifying latitude
  double eccentricity;
  std::array<double, 6> alpha;
};

KruegerSeries MakeSeries() {
  // n is about 0.00168, so the first power left out, n^7, is about 4e-20 and far below the
  // resolution of a double.
  const double n = kFlattening / (2.0 - kFlattening);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  KruegerSeries s{};
  s.rectifyingRadius = kSemiMajorAxis / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
  s.eccentricity = std::sqrt(kFlattening * (2.0 - kFlattening));
  s.alpha = {
      n / 2.0 - 2.0 * n2 / 3.0 + 5.0 * n3 / 16.0 + 41.0 * n4 / 180.0 - 127.0 * n5 / 288.0 +
          7891.0 * n6 / 37800.0,
      13.0 * n2 / 48.0 - 3.0 * n3 / 5.0 + 557.0 * n4 / 1440.0 + 281.0 * n5 / 630.0 -
          1983433.0 * n6 / 1935360.0,
      61.0 * n3 / 240.0 - 103.0 * n4 / 140.0 + 15061.0 * n5 / 26880.0 + 167603.0 * n6 / 181440.0,
      49561.0 * n4 / 161280.0 - 179.0 * n5 / 168.0 + 6601661.0 * n6 / 7257600.0,
      34729.0 * n5 / 80640.0 - 3418889.0 * n6 / 1995840.0,
      212378941.0 * n6 / 319334400.0,
  };
  return s;
}

const KruegerSeries& Series() {
  static const KruegerSeries series = MakeSeries();
  return series;
}

// Longitude in [-180, 180).
double WrappedLongitude(double longitude) {
  // fmod keeps the sign of its first argument, hence the correction: -190 gives -10, then 350, and
  // 170 in the end. A longitude of 180 becomes -180.
  double l = std::fmod(longitude + 180.0, 360.0);
  if (l < 0) l += 360.0;
  return l - 180.0;
}

}  // namespace

// The longitude must be finite, as casting NaN to an integer is undefined. Longitude 15 gives
// floor(195 / 6) + 1 = 33; the exceptions for Norway and Svalbard then override the regular zone.
std::int32_t UtmZoneNumber(double longitude, double latitude) {
  const double lon = WrappedLongitude(longitude);
  std::int32_t zone = static_cast<std::int32_t>(std::floor((lon + 180.0) / 6.0)) + 1;
  if (zone > 60) zone = 60;  // rounding just below 180
  if (zone < 1) zone = 1;
  if (latitude >= 56.0 && latitude < 64.0 && lon >= 3.0 && lon < 12.0) zone = 32;
  if (latitude >= 72.0 && latitude < 84.0) {
    if (lon >= 0.0 && lon < 9.0)
      zone = 31;
    else if (lon >= 9.0 && lon < 21.0)
      zone = 33;
    else if (lon >= 21.0 && lon < 33.0)
      zone = 35;
    else if (lon >= 33.0 && lon < 42.0)
      zone = 37;
  }
  return zone;
}

UtmPosition LatLonToUTM(double longitude, double latitude) {
  // Zone 0 is out of range, so this call returns the NaN position without computing a zone.
  if (!std::isfinite(longitude) || !std::isfinite(latitude)) return LatLonToUTMInZone(0, 0, 0);
  return LatLonToUTMInZone(longitude, latitude, UtmZoneNumber(longitude, latitude));
}

UtmPosition LatLonToUTMInZone(double longitude, double latitude, std::int32_t zone) {
  UtmPosition p;
  // The hemisphere comes from the latitude, not from the sign passed in: -32 at 50 degrees north
  // gives 32.
  zone = zone < 0 ? -zone : zone;
  if (!std::isfinite(longitude) || !std::isfinite(latitude) || latitude < -90.0 ||
      latitude > 90.0 || zone < 1 || zone > 60) {
    p.easting = p.northing = std::numeric_limits<double>::quiet_NaN();
    return p;
  }
  const double centralMeridian = zone * 6.0 - 183.0;
  double dlon = WrappedLongitude(longitude) - centralMeridian;
  // Across the 180 degree meridian, longitude -179 in zone 60 (meridian 177) gives -356 and then
  // 4.
  if (dlon < -180.0) dlon += 360.0;
  if (dlon >= 180.0) dlon -= 360.0;

  const KruegerSeries& s = Series();
  const double phi = latitude * kDegree;
  const double lambda = dlon * kDegree;
  // The conformal latitude, through its tangent.
  const double sinPhi = std::sin(phi);
  double t;
  // The infinity marks a pole for the two steps below, which then ignore the longitude.
  if (std::fabs(latitude) == 90.0) {
    t = std::copysign(std::numeric_limits<double>::infinity(), latitude);
  } else {
    t = std::sinh(std::atanh(sinPhi) - s.eccentricity * std::atanh(s.eccentricity * sinPhi));
  }
  const double xiPrime =
      std::isinf(t) ? std::copysign(std::numbers::pi / 2, t) : std::atan2(t, std::cos(lambda));
  const double etaPrime =
      std::isinf(t) ? 0.0 : std::atanh(std::sin(lambda) / std::sqrt(1.0 + t * t));

  double xi = xiPrime;
  double eta = etaPrime;
  // Each correction is taken at the uncorrected xiPrime and etaPrime, not at the running sums. On
  // the central meridian etaPrime is 0, so eta stays 0 and the easting is 500000.
  for (int j = 1; j <= 6; ++j) {
    const double a = s.alpha[static_cast<std::size_t>(j - 1)];
    xi += a * std::sin(2.0 * j * xiPrime) * std::cosh(2.0 * j * etaPrime);
    eta += a * std::cos(2.0 * j * xiPrime) * std::sinh(2.0 * j * etaPrime);
  }

  p.easting = kFalseEasting + kScale * s.rectifyingRadius * eta;
  p.northing = kScale * s.rectifyingRadius * xi;
  p.zone = zone;
  // A northing of -1000000 becomes 9000000. The equator itself counts as north.
  if (latitude < 0.0) {
    p.northing += kFalseNorthingSouth;
    p.zone = -zone;
  }
  return p;
}

GeoPosition UTMToLatLon(std::int32_t zone, double easting, double northing) {
  // The transverse Mercator inverse series of the USGS, with the constants of the
  // forward conversion's ellipsoid.
  constexpr double e2 = 0.00669438;
  constexpr double ep2 = e2 / (1.0 - e2);
  constexpr double arcDivisor = 6367449.145945056;  // a (1 - e2/4 - 3e4/64 - 5e6/256)
  constexpr double a1e2 = 6335439.32722994;         // a (1 - e2)
  const double x = easting - kFalseEasting;
  const double y = zone < 0 ? northing - kFalseNorthingSouth : northing;
  const std::int32_t z = zone < 0 ? -zone : zone;
  const double centralMeridian = (z - 1) * 6.0 - 180.0 + 3.0;
  const double root = std::sqrt(1.0 - e2);
  const double e1 = (1.0 - root) / (1.0 + root);
  const double mu = y / kScale / arcDivisor;
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  // The footpoint latitude: the one on the central meridian with the same northing. The terms
  // below are evaluated there and correct for the distance x.
  const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) +
                      (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) +
                      (151 * e1_3 / 96) * std::sin(6 * mu);
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const double w = 1.0 - e2 * sin1 * sin1;
  const double n1 = kSemiMajorAxis / std::sqrt(w);
  const double t1 = tan1 * tan1;
  const double c1 = ep2 * cos1 * cos1;
  const double r1 = a1e2 / std::pow(w, 1.5);
  // Distance from the meridian in units of the radius n1, about 0.047 at 300 km, so its higher
  // powers shrink quickly.
  const double d = x / (n1 * kScale);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
  GeoPosition g;
  g.latitude =
      (phi1 - (n1 * tan1 / r1) *
                  (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d4 / 24 +
                   (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d6 / 720)) /
      kDegree;
  // Only odd powers of d occur here, so the offset changes sign with x; the latitude has even
  // powers and is the same east and west.
  g.longitude = centralMeridian +
                ((d - (1 + 2 * t1 + c1) * d3 / 6 +
                  (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d5 / 120) /
                 cos1) /
                    kDegree;
  return g;
}

}  // namespace qv
