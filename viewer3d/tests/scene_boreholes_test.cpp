#include "viewer3d/scene_boreholes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A scene whose row 1 runs from (100, 200) east to (300, 200) along profile x 0 .. 200,
// the ground 5 below the zero level at x 0 falling to 15 at x 200.
struct HoleFixture {
  ViewerScene scene;
  SceneAxes axes;
  arofintM table;

  HoleFixture() {
    scene.Rows.assign(2, fdata{});
    fdata& row = scene.Rows[1];
    row.Line = {{100, 200}, {300, 200}};
    row.XNodes = {0, 100, 200};
    row.SurfaceAtNodes = {5, 10, 15};
    axes.Bottom = platform::Axis3D{100, 300, false, false, 400};
    axes.Depth = platform::Axis3D{0, 400, false, false, 200};
    axes.Left = platform::Axis3D{0, 100, false, true, 100};
    table = arofintM(511);
    for (int i = 0; i < table.Length(); ++i) table[i] = i;  // entry = its index
  }

  // Canvas coordinates of the plan point (x, y) at depth z.
  CanvasPoint At(double x, double y, double z) const {
    return {axes.Bottom.Position(x), -axes.Left.Position(z), -axes.Depth.Position(y)};
  }
};

carotagedata Hole(int kind, std::vector<complex> points) {
  carotagedata b;
  b.displayKind = kind;
  b.columnWidth = 5;
  b.curve = arofcomplexM::FromVector(points);
  b.displayCurve = b.curve.Clone();
  b.valueRange = {1e19, -1e19};
  for (const complex& p : points) {
    b.valueRange.re = std::min(b.valueRange.re, p.im);
    b.valueRange.im = std::max(b.valueRange.im, p.im);
  }
  b.ints = {2, 0, 0x0000FF};  // own range, data index 0, red curve
  return b;
}

void ExpectPoint(const CanvasPoint& got, const CanvasPoint& want) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << "coordinate " << k;
}

TEST(BoreholePlacement, MapPointProfilePointAndTops) {
  HoleFixture f;
  carotagedata b = Hole(0, {{0, 1}, {10, 2}});
  double x = 0, y = 0, top = 0;
  // Map coordinates and elevation given: they hold.
  b.x = 150;
  b.y = 220;
  b.z = 3;
  ASSERT_TRUE(BoreholePlace(b, f.scene, x, y, top));
  EXPECT_DOUBLE_EQ(x, 150);
  EXPECT_DOUBLE_EQ(y, 220);
  EXPECT_DOUBLE_EQ(top, -3);
  // No map coordinates, no elevation: on row 1's line at its profile position, on the
  // ground there.
  b.x = b.y = b.z = NoValue;
  b.position = 50;
  ASSERT_TRUE(BoreholePlace(b, f.scene, x, y, top));
  EXPECT_NEAR(x, 150, 1e-9);
  EXPECT_NEAR(y, 200, 1e-9);
  EXPECT_NEAR(top, 7.5, 1e-9);
  // A logarithmic Z axis starts every borehole at 0.
  f.scene.Axes.ZLog = true;
  ASSERT_TRUE(BoreholePlace(b, f.scene, x, y, top));
  EXPECT_DOUBLE_EQ(top, 0);
  // Without map coordinates and without a line of length to stand on: not placed.
  f.scene.Rows[1].XNodes = {40, 40};
  EXPECT_FALSE(BoreholePlace(b, f.scene, x, y, top));
}

TEST(BoreholeScene, LogCurveSwingsAcrossTwiceItsWidth) {
  HoleFixture f;
  carotagedata b = Hole(0, {{0, 10}, {20, 30}, {40, 20}});
  b.x = 200;
  b.y = 100;
  b.z = 0;
  const BoreholeScene3D s = BuildBoreholeScene({b}, f.scene, f.axes, f.table);
  ASSERT_EQ(s.Curves.size(), 1u);
  EXPECT_TRUE(s.Bands.empty());
  EXPECT_EQ(s.Curves[0].Colour, 0x0000FF);
  // w = 200 (X span) * 5 % * 2 = 20: the minimum 10 lies 10 left of the axis, the
  // maximum 30 10 right, the middle value on it; depths run from the top down.
  const std::vector<CanvasPoint>& p = s.Curves[0].Points;
  ASSERT_EQ(p.size(), 3u);
  ExpectPoint(p[0], f.At(190, 100, 0));
  ExpectPoint(p[1], f.At(210, 100, 20));
  ExpectPoint(p[2], f.At(200, 100, 40));
}

TEST(BoreholeScene, DegenerateCurvesDrawSafely) {
  HoleFixture f;
  auto placed = [](carotagedata b) {
    b.x = 200;
    b.y = 100;
    b.z = 0;
    return b;
  };
  // All points at one depth: no length to draw, nothing added.
  EXPECT_TRUE(BuildBoreholeScene({placed(Hole(0, {{5, 1}, {5, 2}}))}, f.scene, f.axes, f.table)
                  .Curves.empty());
  EXPECT_TRUE(BuildBoreholeScene({placed(Hole(1, {{5, 1}, {5, 2}}))}, f.scene, f.axes, f.table)
                  .Bands.empty());
  // A constant curve stands on the axis, finite.
  BoreholeScene3D s =
      BuildBoreholeScene({placed(Hole(0, {{0, 4}, {10, 4}}))}, f.scene, f.axes, f.table);
  ASSERT_EQ(s.Curves.size(), 1u);
  ExpectPoint(s.Curves[0].Points[0], f.At(200, 100, 0));
  // A constant column takes the middle of the 250 entries it scales to.
  s = BuildBoreholeScene({placed(Hole(1, {{0, 4}, {10, 4}}))}, f.scene, f.axes, f.table);
  ASSERT_EQ(s.Bands.size(), static_cast<size_t>(BoreholeColumnSides));
  EXPECT_EQ(s.Bands[0].Colour, 125);
  // An odd point count: the pair (0, 10) makes the one layer; the lone last point
  // is left out.
  s = BuildBoreholeScene({placed(Hole(1, {{0, 1}, {10, 1}, {30, 2}}))}, f.scene, f.axes, f.table);
  EXPECT_EQ(s.Bands.size(), static_cast<size_t>(BoreholeColumnSides));
}

TEST(BoreholeScene, ColumnIsACylinderBandedByItsLayers) {
  HoleFixture f;
  // Two layers 0 .. 10 and 10 .. 30 with colours and patterns given per point; the
  // second layer's pattern is negative (damaged) and its colour list is short.
  carotagedata b = Hole(2, {{0, 0}, {10, 0}, {10, 0}, {30, 0}});
  b.x = 200;
  b.y = 100;
  b.z = 0;
  b.layerColors = arofintM::FromVector({0x00FF00, 0x00FF00, 0x123456});
  b.layerPatterns = arofintM::FromVector({9, 9, -4, -4});
  const BoreholeScene3D s = BuildBoreholeScene({b}, f.scene, f.axes, f.table);
  ASSERT_EQ(s.Bands.size(), 2u * BoreholeColumnSides);
  EXPECT_EQ(s.Bands[0].Colour, 0x00FF00);
  EXPECT_EQ(s.Bands[0].Pattern, 9);
  EXPECT_EQ(s.Bands[BoreholeColumnSides].Colour, 0x123456);
  EXPECT_EQ(s.Bands[BoreholeColumnSides].Pattern, 0);
  // Radius (400 + 200) * 5 % / 2 = 15 canvas units about the axis; the first layer
  // from the top to depth 10, the second from 10 to 30.
  const CanvasPoint axis = f.At(200, 100, 0);
  for (const BoreholeBand3D& band : s.Bands) {
    for (const CanvasPoint& c : band.Corners)
      EXPECT_NEAR(std::hypot(c[0] - axis[0], c[2] - axis[2]), 15.0, 1e-9);
    const double n = std::hypot(band.Normal[0], band.Normal[1], band.Normal[2]);
    EXPECT_NEAR(n, 1.0, 1e-9);
    EXPECT_NEAR(band.Normal[1], 0.0, 1e-9);  // sides stand upright
  }
  EXPECT_NEAR(s.Bands[0].Corners[0][1], f.At(0, 0, 0)[1], 1e-9);
  EXPECT_NEAR(s.Bands[0].Corners[2][1], f.At(0, 0, 10)[1], 1e-9);
  EXPECT_NEAR(s.Bands[BoreholeColumnSides].Corners[2][1], f.At(0, 0, 30)[1], 1e-9);
}

TEST(BoreholeScene, ColumnColoursByKindAndSharedRange) {
  HoleFixture f;
  f.scene.ColorLimits[0] = ColorLimit{1, 100};
  f.scene.ParamIsLog[0] = true;
  // Kind 1, scaled with its group (mode 0): the range 0 .. 50 over both boreholes, so
  // the value 25 of the first takes (50 - 25) * 250 / 50 = 125, not its own middle.
  carotagedata a = Hole(1, {{0, 25}, {10, 25}});
  carotagedata b = Hole(1, {{0, 0}, {10, 50}});
  a.ints[0] = b.ints[0] = 0;
  a.x = b.x = 200;
  a.y = b.y = 100;
  a.z = b.z = 0;
  EXPECT_DOUBLE_EQ(BoreholeDrawRange({a, b}, 0).re, 0);
  EXPECT_DOUBLE_EQ(BoreholeDrawRange({a, b}, 0).im, 50);
  BoreholeScene3D s = BuildBoreholeScene({a, b}, f.scene, f.axes, f.table);
  ASSERT_FALSE(s.Bands.empty());
  EXPECT_EQ(s.Bands[0].Colour, 125);
  // Kind 3 of the active parameter: the scene's colour of exp(value) for a log curve,
  // ln 10 -> 10, half-way between 1 and 100 on logarithms.
  carotagedata c = Hole(3, {{0, std::log(10.0)}, {10, std::log(10.0)}});
  c.logScale = true;
  c.x = 200;
  c.y = 100;
  c.z = 0;
  s = BuildBoreholeScene({c}, f.scene, f.axes, f.table);
  ASSERT_FALSE(s.Bands.empty());
  EXPECT_EQ(s.Bands[0].Colour, 255);
}

}  // namespace
}  // namespace qv
