#include <algorithm>
#include <cmath>

#include "sections/pseudo_section_data.h"
#include "sections/tests/pseudo_field_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace testing_fields;

double Linear(double x, double z) {
  return 2 * x + 3 * z + 1;
}

// Distance from p to the polyline.
double DistanceTo(const arofcomplexM& line, double x, double z) {
  double best = 1e300;
  for (int i = 0; i + 1 < line.Length(); ++i) {
    const double ax = line[i].re, az = line[i].im, bx = line[i + 1].re, bz = line[i + 1].im;
    const double dx = bx - ax, dz = bz - az, len = dx * dx + dz * dz;
    const double t = len > 0 ? std::clamp(((x - ax) * dx + (z - az) * dz) / len, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(ax + t * dx - x, az + t * dz - z));
  }
  return best;
}

TEST(IsolineThroughAPoint, LinearFieldGivesTheInterpolatedValueAndAStraightLineThroughThePoint) {
  PseudoSectionData s;
  MakeGridField(s, 0, 10, 11, 0, 5, 6, Linear);
  for (const auto& [x, z] : {std::pair{3.3, 1.7}, std::pair{7.9, 4.2}, std::pair{0.4, 0.3}}) {
    double value = -1;
    arofcomplexM line;
    s.TraceIsolineAtPoint(value, line, z, x);
    EXPECT_NEAR(value, Linear(x, z), 1e-9);
    ASSERT_GE(line.Length(), 2);
    EXPECT_LT(DistanceTo(line, x, z), 1e-6);
    // Every point of the smoothed line keeps the value: the crossings are collinear.
    for (const complex& p : line) EXPECT_NEAR(Linear(p.re, p.im), value, 1e-9);
    // It runs from border to border, and keeps its two border crossings.
    for (const complex& end : {line[0], line[line.High()]})
      EXPECT_TRUE(std::fabs(end.re) < 1e-9 || std::fabs(end.re - 10) < 1e-9 ||
                  std::fabs(end.im) < 1e-9 || std::fabs(end.im - 5) < 1e-9)
          << end.re << " " << end.im;
  }
}

TEST(IsolineThroughAPoint, OutsideTheTrianglesOrOnAVertexTheLineIsEmptyAndTheValueStays) {
  PseudoSectionData s;
  MakeGridField(s, 0, 10, 11, 0, 5, 6, Linear);
  for (const auto& [x, z] : {std::pair{-1.0, 2.0}, std::pair{5.0, 7.0}, std::pair{3.0, 2.0}}) {
    double value = 42;
    arofcomplexM line(3);
    s.TraceIsolineAtPoint(value, line, z, x);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(line.Length(), 0);
  }
}

// Two hills of equal height: the value at a point on the flank of the right hill forms
// a closed ring around each; the ring of the right hill comes back.
TEST(IsolineThroughAPoint, NearestOfSeveralClosedRingsIsReturnedClosed) {
  PseudoSectionData s;
  const auto hills = [](double x, double z) {
    return std::exp(-((x - 3) * (x - 3) + (z - 5) * (z - 5)) / 2) +
           std::exp(-((x - 12) * (x - 12) + (z - 5) * (z - 5)) / 2);
  };
  MakeGridField(s, 0, 15, 61, 0, 10, 41, hills);
  for (const bool coarse : {false, true}) {
    double value = 0;
    arofcomplexM ring;
    s.TraceIsolineAtPoint(value, ring, 5.1, 13.4, coarse);
    EXPECT_NEAR(value, hills(13.4, 5.1), 3e-3);  // linear between the nodes
    ASSERT_GT(ring.Length(), 10);
    EXPECT_NEAR(ring[0].re, ring[ring.High()].re, 1e-9);
    EXPECT_NEAR(ring[0].im, ring[ring.High()].im, 1e-9);
    const double r = std::hypot(1.4, 0.1);
    for (const complex& p : ring) EXPECT_NEAR(std::hypot(p.re - 12, p.im - 5), r, 0.1);
    EXPECT_LT(DistanceTo(ring, 13.4, 5.1), 0.05);
  }
}

// A section whose left axis is logarithmic plots log10 of the depths; the line comes
// back in depths.
struct LogDepthSection : PseudoSectionData {
  bool LogarithmicAxis(bool depth) const override { return depth; }
};

TEST(IsolineThroughAPoint, LogarithmicDepthAxisReturnsDepths) {
  LogDepthSection s;
  // Plotted depth t = log10(depth) from 0 to 2 (depths 1 to 100); f = x + 4 t.
  MakeGridField(s, 0, 10, 11, 0, 2, 9, [](double x, double t) { return x + 4 * t; });
  double value = 0;
  arofcomplexM line;
  s.TraceIsolineAtPoint(value, line, std::pow(10.0, 1.1), 5.3);  // t = 1.1
  EXPECT_NEAR(value, 9.7, 1e-9);
  ASSERT_GE(line.Length(), 2);
  for (const complex& p : line) {
    ASSERT_GT(p.im, 0);
    EXPECT_NEAR(p.re + 4 * std::log10(p.im), 9.7, 1e-9);
  }
}

TEST(IsolineSmoothing, OpenLinesKeepTheirEndsAndClosedOnesClose) {
  arofcomplexM two{MakeComplex(0, 0), MakeComplex(1, 1)}, out;
  SmoothPolylineFine(two, false, out);
  ASSERT_EQ(out.Length(), 2);
  EXPECT_EQ(out[1].re, 1);

  const arofcomplexM corner{MakeComplex(0, 0), MakeComplex(2, 0), MakeComplex(2, 2)};
  SmoothPolylineFine(corner, false, out);
  // P0, M0, the 11 samples of the one arc, M1, P2.
  ASSERT_EQ(out.Length(), 15);
  EXPECT_EQ(out[0].re, 0);
  EXPECT_EQ(out[1].re, 1);
  EXPECT_NEAR(out[7].re, 1.75, 1e-12);  // the arc's middle: P1 + (M0 - P1 + M1 - P1) / 4
  EXPECT_NEAR(out[7].im, 0.25, 1e-12);
  EXPECT_EQ(out[14].im, 2);
  SmoothPolylineCoarse(corner, false, out);
  EXPECT_EQ(out.Length(), 7);

  // A closed trace ends with its start point twice.
  const arofcomplexM square{MakeComplex(0, 0), MakeComplex(2, 0), MakeComplex(2, 2),
                            MakeComplex(0, 2), MakeComplex(0, 0), MakeComplex(0, 0)};
  SmoothPolylineFine(square, true, out);
  ASSERT_EQ(out.Length(), 4 * 11);
  EXPECT_NEAR(out[0].re, out[out.High()].re, 1e-12);
  EXPECT_NEAR(out[0].im, out[out.High()].im, 1e-12);
}

TEST(IsolineSmoothing, PointInTriangleCountsRayCrossingsAndNotCorners) {
  const arofcomplexM t{MakeComplex(0, 0), MakeComplex(4, 0), MakeComplex(0, 4)};
  EXPECT_TRUE(PointInTriangle(MakeComplex(1, 1), t));
  EXPECT_FALSE(PointInTriangle(MakeComplex(3, 3), t));
  EXPECT_FALSE(PointInTriangle(MakeComplex(-1, 1), t));
  EXPECT_FALSE(PointInTriangle(MakeComplex(4, 0), t));
  EXPECT_TRUE(StrictlyBetween(2, 3, 1));
  EXPECT_FALSE(StrictlyBetween(3, 3, 1));
  EXPECT_DOUBLE_EQ(InterpolateCrossing(15, 20, 10, 10, 0), 5);
}

}  // namespace
}  // namespace qv
