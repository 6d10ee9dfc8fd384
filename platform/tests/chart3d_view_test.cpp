#include "platform/chart3d_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::platform {
namespace {

TEST(Chart3DView, AxisPositionsAndTheirInverse) {
  const Axis3D lin{0, 10, false, false, 200};
  EXPECT_DOUBLE_EQ(lin.Position(2.5), 50);
  EXPECT_DOUBLE_EQ(lin.Value(50), 2.5);
  const Axis3D inv{0, 10, false, true, 200};
  EXPECT_DOUBLE_EQ(inv.Position(0), 200);
  const Axis3D log{1, 100, true, false, 100};
  EXPECT_NEAR(log.Position(10), 50, 1e-12);
  EXPECT_NEAR(log.Value(50), 10, 1e-12);
  EXPECT_DOUBLE_EQ(log.Position(-3), 0);
  const Axis3D empty{5, 5, false, false, 100};
  EXPECT_DOUBLE_EQ(empty.Position(7), 0);
  EXPECT_DOUBLE_EQ((Axis3D{-1, 10, true, false, 100}).Position(3), 0);
}

TEST(Chart3DView, NinetyStepsOfFourDegreesTurnOnce) {
  View3D view;
  for (int i = 0; i < 90; ++i) view.Rotate(4);
  EXPECT_EQ(view.Rotation, 0);
  view.Rotate(-4);
  EXPECT_EQ(view.Rotation, 356);
  view.Zoom = 2;
  view.ZoomBy(-2);
  EXPECT_EQ(view.Zoom, 1);
}

TEST(Chart3DView, ProjectionTurnsAboutTheFrameCentre) {
  View3D view;
  view.Perspective = 0;
  const Frame3D frame{200, 100, 200};
  // The centre stays at the canvas centre, shifted by the offsets.
  view.HorzOffset = 7;
  ScreenPoint c = Project(view, frame, 100, -50, -100);
  EXPECT_NEAR(c.x, 207, 1e-9);
  EXPECT_NEAR(c.y, 150, 1e-9);
  view.HorzOffset = 0;
  // A quarter turn takes the right end of the X axis to the centre column (depth only).
  view.Rotation = 90;
  ScreenPoint r = Project(view, frame, 200, -50, -100);
  EXPECT_NEAR(r.x, 200, 1e-9);
  // Perspective makes nearer points larger, never smaller.
  view.Rotation = 0;
  view.Perspective = 50;
  const ScreenPoint nearEnd = Project(view, frame, 200, -50, -200);
  const ScreenPoint farEnd = Project(view, frame, 200, -50, 0);
  EXPECT_GT(std::fabs(nearEnd.x - 200), std::fabs(farEnd.x - 200));
}

TEST(Chart3DView, EqualScaleKeepsUnitRatios) {
  const Axis3D bottom{0, 100, false, false, 400};
  Axis3D depth{0, 50, false, false, 10};
  Axis3D left{0, 20, false, true, 10};
  EqualScaleLengths(bottom, depth, left, 1, 1, 1);
  EXPECT_EQ(depth.Length, 200);
  EXPECT_EQ(left.Length, 80);
  EqualScaleLengths(bottom, depth, left, 1, 2, 0.5);
  EXPECT_EQ(depth.Length, 100);  // a larger factor gives shorter units
  EXPECT_EQ(left.Length, 160);
  Axis3D huge{0, 1e6, false, false, 10};
  EqualScaleLengths(bottom, huge, left, 1, 1, 1);
  EXPECT_EQ(huge.Length, 30000);
}

}  // namespace
}  // namespace qv::platform
