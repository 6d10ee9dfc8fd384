#include "numeric/utm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace qv {
namespace {

constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kE2 = kF * (2.0 - kF);
constexpr double kDeg = std::numbers::pi / 180.0;

// Radius of curvature of the meridian and of the prime vertical.
double MeridianRadius(double phi) {
  const double s = std::sin(phi);
  return kA * (1.0 - kE2) / std::pow(1.0 - kE2 * s * s, 1.5);
}
double NormalRadius(double phi) {
  const double s = std::sin(phi);
  return kA / std::sqrt(1.0 - kE2 * s * s);
}

// The meridian arc from the equator, integrated numerically (composite Simpson rule):
// on the central meridian the projection is the arc times the scale 0.9996.
double MeridianArc(double phi) {
  const int n = 20000;
  const double h = phi / n;
  double sum = MeridianRadius(0.0) + MeridianRadius(phi);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * MeridianRadius(i * h);
  return sum * h / 3.0;
}

TEST(UtmTest, CentralMeridianIsTheScaledMeridianArc) {
  for (double lat : {0.0, 1.0, 17.5, 45.0, 50.25, 83.9}) {
    SCOPED_TRACE(lat);
    for (double lon : {3.0, -93.0, 177.0}) {  // central meridians of zones 31, 15, 60
      const UtmPosition p = LatLonToUTM(lon, lat);
      EXPECT_NEAR(p.easting, 500000.0, 1e-9);
      EXPECT_NEAR(p.northing, 0.9996 * MeridianArc(lat * kDeg), 1e-4);
    }
  }
}

TEST(UtmTest, EquatorHasNorthingZeroAndTheMapIsSymmetric) {
  for (double d : {0.5, 1.7, 2.99}) {
    SCOPED_TRACE(d);
    const UtmPosition east = LatLonToUTM(15.0 + d, 0.0);  // zone 33, meridian 15
    const UtmPosition west = LatLonToUTM(15.0 - d, 0.0);
    EXPECT_NEAR(east.northing, 0.0, 1e-9);
    EXPECT_NEAR(east.easting - 500000.0, 500000.0 - west.easting, 1e-6);
    EXPECT_GT(east.easting, 500000.0);

    const UtmPosition north = LatLonToUTM(15.0 + d, 48.3);
    const UtmPosition south = LatLonToUTM(15.0 + d, -48.3);
    EXPECT_EQ(north.zone, 33);
    EXPECT_EQ(south.zone, -33);
    EXPECT_NEAR(south.northing, 10000000.0 - north.northing, 1e-6);
    EXPECT_NEAR(south.easting, north.easting, 1e-6);
  }
}

// A conformal map: in local north and east distances its Jacobian is a scaled
// rotation (Cauchy-Riemann), with the scale 0.9996 on the central meridian. Together
// with the meridian arc this fixes the transverse Mercator projection.
TEST(UtmTest, ProjectionIsConformal) {
  struct Point {
    double lon, lat;
  };
  // Zone edges, high latitudes and the widened Svalbard zone 37 (meridian 39).
  const Point points[] = {{14.2, 10.0},  {17.99, 35.0}, {12.01, -52.0}, {-71.3, -33.4},
                          {151.2, 67.0}, {33.5, 78.0},  {41.9, 83.0}};
  const double h = 1e-6;  // radians
  for (const Point& pt : points) {
    SCOPED_TRACE(pt.lat);
    const double phi = pt.lat * kDeg;
    const double dn = h * MeridianRadius(phi);                // metres north per step
    const double de = h * NormalRadius(phi) * std::cos(phi);  // metres east per step
    const double step = h / kDeg;
    const UtmPosition n1 = LatLonToUTM(pt.lon, pt.lat + step);
    const UtmPosition n0 = LatLonToUTM(pt.lon, pt.lat - step);
    const UtmPosition e1 = LatLonToUTM(pt.lon + step, pt.lat);
    const UtmPosition e0 = LatLonToUTM(pt.lon - step, pt.lat);
    const double dEdn = (n1.easting - n0.easting) / (2 * dn);
    const double dNdn = (n1.northing - n0.northing) / (2 * dn);
    const double dEde = (e1.easting - e0.easting) / (2 * de);
    const double dNde = (e1.northing - e0.northing) / (2 * de);
    EXPECT_NEAR(dEde, dNdn, 1e-8);
    EXPECT_NEAR(dEdn, -dNde, 1e-8);
    const double scale = std::hypot(dEde, dNde);
    EXPECT_GT(scale, 0.9996 - 1e-9);
    EXPECT_LT(scale, 1.02);
  }
  // On the central meridian the scale is exactly the projection's.
  const double step = 1e-6 / kDeg;
  const double dn = 1e-6 * MeridianRadius(40 * kDeg);
  const double dNdn =
      (LatLonToUTM(9.0, 40 + step).northing - LatLonToUTM(9.0, 40 - step).northing) / (2 * dn);
  EXPECT_NEAR(dNdn, 0.9996, 1e-9);
}

// A conversion published with GeographicLib's GeoConvert documentation:
// 33.3 N 44.4 E is 38N 444140.54 3684706.36.
TEST(UtmTest, PublishedPoint) {
  const UtmPosition p = LatLonToUTM(44.4, 33.3);
  EXPECT_EQ(p.zone, 38);
  EXPECT_NEAR(p.easting, 444140.54, 0.006);
  EXPECT_NEAR(p.northing, 3684706.36, 0.006);
}

TEST(UtmTest, ZonesIncludingNorwayAndSvalbard) {
  struct Case {
    double lon, lat;
    int zone;
  };
  const Case cases[] = {
      {-0.1, 0, 30},  {0.0, 0, 31},     {2.9, 60, 31},       {3.0, 60, 32},    {11.9, 63.9, 32},
      {12.0, 60, 33}, {5.0, 64.0, 31},  {5.0, 55.9, 31},     {8.0, 75, 31},    {10.0, 75, 33},
      {25.0, 80, 35}, {40.0, 83.9, 37}, {40.0, 84.0, 37},    {40.0, 71.9, 37}, {179.999999, 0, 60},
      {180.0, 0, 1},  {-180.0, 0, 1},   {-70.0, -33.0, -19}, {363.0, 10, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lon << " " << c.lat);
    EXPECT_EQ(LatLonToUTM(c.lon, c.lat).zone, c.zone);
  }
  // 84 degrees north and above is outside the Svalbard rule: zone by longitude.
  EXPECT_EQ(LatLonToUTM(8.0, 84.0).zone, 32);
}

TEST(UtmTest, UnusableCoordinatesGiveNoPosition) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> cases[] = {{0.0, 91.0}, {0.0, -90.5}, {nan, 10.0}, {10.0, inf}};
  for (const auto& [lon, lat] : cases) {
    const UtmPosition p = LatLonToUTM(lon, lat);
    EXPECT_TRUE(std::isnan(p.easting));
    EXPECT_TRUE(std::isnan(p.northing));
    EXPECT_EQ(p.zone, 0);
  }
  // The poles themselves are finite.
  EXPECT_TRUE(std::isfinite(LatLonToUTM(10.0, 90.0).northing));
  EXPECT_TRUE(std::isfinite(LatLonToUTM(10.0, -90.0).northing));
}

TEST(UtmTest, InverseOnTheEquatorAndTheCentralMeridian) {
  const GeoPosition north = UTMToLatLon(33, 500000, 0);
  EXPECT_DOUBLE_EQ(north.latitude, 0);
  EXPECT_DOUBLE_EQ(north.longitude, 15);
  const GeoPosition south = UTMToLatLon(-33, 500000, 10000000);
  EXPECT_DOUBLE_EQ(south.latitude, 0);
  EXPECT_DOUBLE_EQ(south.longitude, 15);
}

TEST(UtmTest, InverseUndoesTheForwardConversion) {
  // Across the whole width of the zone, both hemispheres, up to the Svalbard zones.
  const std::pair<double, double> points[] = {{15.0, 45.0},   {12.1, 45.0},   {17.9, 60.0},
                                              {37.62, 55.75}, {-70.0, -33.0}, {151.2, -33.9},
                                              {20.0, 78.0},   {5.0, 60.0},    {-0.1, 0.1}};
  for (const auto& [lon, lat] : points) {
    SCOPED_TRACE(::testing::Message() << lon << " " << lat);
    const UtmPosition p = LatLonToUTM(lon, lat);
    const GeoPosition g = UTMToLatLon(p.zone, p.easting, p.northing);
    EXPECT_NEAR(g.latitude, lat, 1e-6);
    EXPECT_NEAR(g.longitude, lon, 1e-6);
  }
}

TEST(UtmTest, ConversionInAGivenZone) {
  // A point of zone 33 in zone 32: east of that zone's central meridian, and back.
  const UtmPosition p = LatLonToUTMInZone(12.5, 50.0, 32);
  EXPECT_EQ(p.zone, 32);
  EXPECT_GT(p.easting, 500000 + 200000);
  const GeoPosition g = UTMToLatLon(32, p.easting, p.northing);
  EXPECT_NEAR(g.longitude, 12.5, 1e-6);
  EXPECT_NEAR(g.latitude, 50.0, 1e-6);
  EXPECT_EQ(LatLonToUTMInZone(12.5, -50.0, 32).zone, -32);
  EXPECT_TRUE(std::isnan(LatLonToUTMInZone(12.5, 50.0, 61).easting));
}

}  // namespace
}  // namespace qv
