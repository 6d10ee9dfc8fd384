#include "engine/joint/gm_joint_terms.h"

#include <gtest/gtest.h>

#include <cmath>

// The gravity and magnetic term against closed forms of the two-dimensional prism.
namespace qv {
namespace {

// One cell x -10 .. 10, depth 10 .. 20 under flat ground at 0, the grid not widened.
GMJointTerms OneCell(int kind = 0) {
  GMJointTerms t;
  t.GMKind = kind;
  t.GMGridX = {-10.0, 10.0};
  t.GMGridDepth = {10.0, 20.0};
  t.GMGridTopo = {0.0, 0.0};
  t.WholeModel = true;
  t.GMModel = {{1.0}};
  t.GMCellParams = {{0}};
  t.GMParamCount = 1;
  t.GMFieldSettings = arofdoubleM(9, NoValue);
  return t;
}

GMPoint GravityPoint(double x, double height = 0.0, double observed = 1.0) {
  GMPoint p;
  p.x = x;
  p.gravityHeight = height;
  p.gravityObserved = observed;
  return p;
}

// 2 G rho ∫∫ z / ((x - x0)² + (z - z0)²) over the cell, by the midpoint rule (mGal).
double PrismGravity(double x0, double z0) {
  const int n = 400;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = -10.0 + (i + 0.5) * 20.0 / n - x0, z = 10.0 + (j + 0.5) * 10.0 / n - z0;
      sum += z / (x * x + z * z);
    }
  return 2 * 6.6732e-11 * 1000.0 * sum * (20.0 / n) * (10.0 / n) * 1e5;
}

TEST(GMJointTerms, GravityOfOneCellIsThePrismsClosedForm) {
  GMJointTerms t = OneCell();
  t.GMPoints = {GravityPoint(0.0), GravityPoint(15.0, 2.0), GravityPoint(-4.0, NoValue)};
  t.GMPoints[2].gravityObserved = NoValue;  // no data: skipped
  BuildGMSensitivity(t);
  ASSERT_EQ(t.GMPointCount, 2);
  // The observation point sits 1 mm above the ground.
  EXPECT_NEAR(t.GMCellSensitivity[0][0], 0.16017, 2e-5);
  EXPECT_NEAR(t.GMCellSensitivity[0][0], PrismGravity(0.0, -0.001), 1e-7);
  EXPECT_NEAR(t.GMCellSensitivity[0][1], PrismGravity(15.0, -2.001), 1e-7);
  t.GMModel = {{2.5}};
  CalcGMForward(t);
  EXPECT_NEAR(t.GMPoints[0].gravityCalculated, 2.5 * t.GMCellSensitivity[0][0], 1e-12);
  EXPECT_EQ(t.GMPoints[2].gravityCalculated, NoValue);

  // Widened sideways by the model's width and downward by a tenth of it.
  GMJointTerms wide = OneCell();
  wide.WholeModel = false;
  wide.GMPoints = {GravityPoint(0.0)};
  BuildGMSensitivity(wide);
  EXPECT_DOUBLE_EQ(wide.GMGridX[0], -30.0);
  EXPECT_DOUBLE_EQ(wide.GMGridDepth[1], 22.0);
  EXPECT_GT(wide.GMCellSensitivity[0][0], t.GMCellSensitivity[0][0]);
}

TEST(GMJointTerms, GradientsUseTwoLevelsAndNoLevelValue) {
  GMJointTerms t = OneCell();
  t.GMFieldSettings[8] = 7.0;  // gravity level
  GMPoint gradient = GravityPoint(3.0, 1.0);
  gradient.gravityType = 1;
  gradient.gravityBase = 0.5;
  t.GMPoints = {gradient, GravityPoint(3.0, 0.75), GravityPoint(3.0, 1.25)};
  BuildGMSensitivity(t);
  CalcGMForward(t);
  const double lower = t.GMCellSensitivity[0][1], upper = t.GMCellSensitivity[0][2];
  EXPECT_NEAR(t.GMCellSensitivity[0][0], lower - upper, 1e-12);
  EXPECT_NEAR(t.GMPoints[0].gravityCalculated, lower - upper, 1e-12);
  EXPECT_NEAR(t.GMPoints[1].gravityCalculated, lower + 7.0, 1e-12);
}

TEST(GMJointTerms, APointOnAVertexStaysFinite) {
  GMJointTerms t = OneCell();
  t.GMGridDepth = {0.0, 10.0};  // the cell reaches the surface
  // Exactly on the top-left vertex (the height takes back the observation shift), and
  // on the top edge.
  t.GMPoints = {GravityPoint(-10.0, -0.001), GravityPoint(0.0, -0.001),
                GravityPoint(-10.0, -0.001 + 1e-7)};
  BuildGMSensitivity(t);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(std::isfinite(t.GMCellSensitivity[0][p])) << p;
  EXPECT_NEAR(t.GMCellSensitivity[0][0], t.GMCellSensitivity[0][2], 1e-4);
}

TEST(GMJointTerms, ScalesFollowTheDataAndFallBackToOne) {
  GMJointTerms t = OneCell();
  t.GMPoints = {GravityPoint(0.0, 0.0, 3.0), GravityPoint(5.0, 0.0, 4.0)};
  BuildGMSensitivity(t);
  const double s0 = t.GMCellSensitivity[0][0], s1 = t.GMCellSensitivity[0][1];
  EXPECT_NEAR(t.GMScaleB, 2.0 * std::hypot(s0, s1) / 5.0, 1e-12);
  EXPECT_NEAR(t.GMScaleA, 2.0 / std::sqrt(25.0 / 2), 1e-12);
  BuildGMParameterSensitivity(t);
  EXPECT_NEAR(t.GMParamSensitivity[0][1], t.GMScaleA / t.GMScaleB * s1, 1e-12);

  struct Case {
    const char* what;
    double first, second;
    int parameter;
  };
  for (const Case& c :
       {Case{"all-zero data", 0.0, 0.0, 0}, Case{"no cell with a parameter", 3.0, 4.0, -1}}) {
    GMJointTerms u = OneCell();
    u.GMCellParams = {{c.parameter}};
    u.GMPoints = {GravityPoint(0.0, 0.0, c.first), GravityPoint(5.0, 0.0, c.second)};
    BuildGMSensitivity(u);
    EXPECT_EQ(u.GMScaleA, 1.0) << c.what;
    EXPECT_EQ(u.GMScaleB, 1.0) << c.what;
  }
}

// Poisson's relation: under a vertical field the magnetic response of a vertically
// magnetised body is a fixed multiple of the vertical derivative of its gravity.
TEST(GMJointTerms, VerticalFieldMagneticsFollowPoissonsRelation) {
  const arofdoubleM xs{-25.0, -8.0, 0.0, 6.0, 30.0};
  GMJointTerms g = OneCell(), m = OneCell(1);
  const double h = 1e-3;
  for (double x : xs) {
    g.GMPoints.Append(GravityPoint(x, 2.0 + h));
    g.GMPoints.Append(GravityPoint(x, 2.0 - h));
    GMPoint p;
    p.x = x;
    p.magneticHeight = 2.0;
    p.magneticObserved = 1.0;
    m.GMPoints.Append(p);
  }
  m.GMFieldSettings[0] = 90.0;
  m.GMFieldSettings[1] = 0.0;
  m.GMFieldSettings[2] = 50000.0;
  m.GMFieldSettings[3] = 0.0;
  BuildGMSensitivity(g);
  BuildGMSensitivity(m);
  double ratio = 0.0;
  for (int i = 0; i < xs.Length(); ++i) {
    const double dgdz =
        (g.GMCellSensitivity[0][2 * i + 1] - g.GMCellSensitivity[0][2 * i]) / (2 * h);
    const double r = m.GMCellSensitivity[0][i] / dgdz;
    if (i == 0) ratio = r;
    EXPECT_NEAR(r, ratio, 1e-4 * std::fabs(ratio)) << xs[i];
  }
  EXPECT_NE(ratio, 0.0);
}

}  // namespace
}  // namespace qv
