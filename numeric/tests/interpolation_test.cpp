/*
 * Checks the one-dimensional interpolators, the smoothing pass, and the colour-table and
 * scale-level builders against results that follow by hand or from a known function. The tests are
 * independent of one another. The splines work in two stages: a build call fills coefficients or a
 * table from the nodes, and an evaluation call reads them back, so the tests look at both the
 * stored layout and the values. Exact comparison is used where a node value or constant must come
 * back unrounded, and a tolerance where arithmetic intervenes.
 */
#include "numeric/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace qv {
namespace {

// ---- Piecewise-linear ---------------------------------------------------------------

TEST(LinearInterpolation, PairsHoldOrExtendTheEndSegments) {
  const arofXYPairM pairs{{0, 0}, {10, 100}};
  const arofcomplexM heldAsComplex{{0, 0}, {10, 100}};  // x in re, y in im
  struct Case {
    double x, held, extended;
  };
  // The slope is 10, so x = -3 gives 0 when held and -3 * 10 = -30 when extended, and x = 20 gives
  // 100 or 200. Inside the range and at both nodes the two forms must agree.
  for (const Case& c :
       {Case{5, 50, 50}, Case{-3, 0, -30}, Case{20, 100, 200}, Case{0, 0, 0}, Case{10, 100, 100}}) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(InterpolatePairs(pairs, c.x), c.held);
    EXPECT_DOUBLE_EQ(InterpolatePairs(heldAsComplex, c.x), c.held);
    EXPECT_DOUBLE_EQ(ExtrapolatePairs(pairs, c.x), c.extended);
  }
  // Without points the result is 0 rather than an error. A single pair has no slope, so its y of 7
  // comes back even for x = 30.
  EXPECT_EQ(InterpolatePairs(arofXYPairM(), 3), 0.0);
  EXPECT_EQ(InterpolatePairs(arofcomplexM(), 3), 0.0);
  EXPECT_EQ(ExtrapolatePairs(arofXYPairM(), 3), 0.0);
  EXPECT_EQ(ExtrapolatePairs(arofXYPairM{{1, 7}}, 30), 7.0);
  // Both ends at 2 would make the slope a division by zero; the first ordinate, 5, is returned
  // instead.
  EXPECT_EQ(LinInterp(4, 2, 2, 5, 9), 5.0);  // zero-length interval
}

TEST(LinearInterpolation, SeparateArraysGiveNodeValuesExactly) {
  const arofdoubleM x{1, 2, 3};
  const arofdoubleM y{10, 20, 30};
  EXPECT_EQ(InterpolateXY(x, y, 2), 20.0);
  EXPECT_DOUBLE_EQ(InterpolateXY(x, y, 2.5), 25.0);
  // Arguments outside the nodes take the nearest end value, as InterpolatePairs does.
  EXPECT_EQ(InterpolateXY(x, y, 0), 10.0);
  EXPECT_EQ(InterpolateXY(x, y, 9), 30.0);
  EXPECT_EQ(InterpolateXY(arofdoubleM(), arofdoubleM(), 1), 0.0);
  EXPECT_EQ(InterpolateXY(arofdoubleM{4}, arofdoubleM{8}, 1), 8.0);
}

TEST(LinearInterpolation, ArrayCarriesTheIntervalFromValueToValue) {
  const arofdoubleM x{0, 1, 2};
  const arofdoubleM y{0, 10, 40};
  // Covers both outer sides, a node and two inner points, so that the carried interval has to
  // match a fresh search for each value.
  const arofdoubleM ascending{-1, 0.5, 1, 1.5, 3};
  const arofdoubleM r = InterpolateXYArray(ascending, x, y);
  ASSERT_EQ(r.Length(), ascending.Length());
  for (int i = 0; i < r.Length(); ++i) EXPECT_DOUBLE_EQ(r[i], InterpolateXY(x, y, ascending[i]));

  // A value below its predecessor stays on the interval reached: [1, 2] is extended.
  const arofdoubleM back = InterpolateXYArray(arofdoubleM{1.5, 0.5}, x, y);
  // 1.5 lies on [1, 2] with slope 30: 10 + 0.5 * 30 = 25. For 0.5 the same line gives 10 - 0.5 *
  // 30 = -5, where a search of its own would give 5. Callers must therefore pass ascending values
  // to get true interpolation.
  EXPECT_DOUBLE_EQ(back[0], 25.0);
  EXPECT_DOUBLE_EQ(back[1], -5.0);
}

// ---- Cubic spline ---------------------------------------------------------------------

double Cubic(double u) {
  // The second derivative, 12u - 6, is not zero at the ends of either node set below, so a natural
  // spline would fail to reproduce this cubic.
  return 2 * u * u * u - 3 * u * u + u - 5;
}

TEST(CubicSpline, ReproducesACubicInsideAndHoldsEndValuesOutside) {
  // Four nodes are the fewest that determine a cubic; the second set adds uneven spacing and a
  // negative start.
  for (const arofdoubleM& x : {arofdoubleM{0, 1, 2.5, 4}, arofdoubleM{-1, 0, 0.5, 2, 3, 4}}) {
    arofdoubleM y(x.Length());
    for (int i = 0; i < x.Length(); ++i) y[i] = Cubic(x[i]);
    const double first = x[0];
    const double last = x[x.High()];
    for (double u = first; u <= last; u += 0.137)
      EXPECT_NEAR(CubicSplineInterpolate(x, y, u), Cubic(u), 1e-10) << u;
    // Beyond the nodes the end value is held and the end polynomial is not continued, so exact
    // equality is expected.
    EXPECT_EQ(CubicSplineInterpolate(x, y, first - 1), y[0]);
    EXPECT_EQ(CubicSplineInterpolate(x, y, last + 1), y[y.High()]);
  }
}

TEST(CubicSpline, ThreePointsReproduceAParabolaAndTwoALine) {
  const arofdoubleM x3{0, 1, 3};
  const arofdoubleM y3{1, 2, 16};  // 1 - u + 2u^2: zero third derivative at both ends
  // The end condition the spline uses for three points is exact for a parabola, which has no cubic
  // term; hence the tight tolerance.
  for (double u : {0.3, 1.7, 2.9})
    EXPECT_NEAR(CubicSplineInterpolate(x3, y3, u), 1 - u + 2 * u * u, 1e-12) << u;

  arofdoubleM b, c, d;
  // The call sizes b, c and d itself. Two points give the slope (6 - 2) / (3 - 1) = 2 in both
  // entries of b and no curvature, so u = 2.5 yields 2 + 2 * 1.5 = 5.
  CubicSplineCoefficients(arofdoubleM{1, 3}, arofdoubleM{2, 6}, b, c, d);
  ASSERT_EQ(b.Length(), 2);
  EXPECT_EQ(b[0], 2.0);
  EXPECT_EQ(b[1], 2.0);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_DOUBLE_EQ(CubicSplineInterpolate(arofdoubleM{1, 3}, arofdoubleM{2, 6}, 2.5), 5.0);

  // Reusing the arrays checks that they shrink from two entries to one. A single node then gives
  // its own y for any argument, and an empty node list gives 0 whatever the coefficients hold.
  CubicSplineCoefficients(arofdoubleM{5}, arofdoubleM{7}, b, c, d);
  EXPECT_EQ(b.Length(), 1);
  EXPECT_EQ(CubicSplineEvaluate(arofdoubleM{5}, arofdoubleM{7}, b, c, d, 9), 7.0);
  EXPECT_EQ(CubicSplineEvaluate(arofdoubleM(), arofdoubleM(), b, c, d, 9), 0.0);
}

TEST(CubicSpline, EvaluationAtANodeIsExact) {
  const arofdoubleM x{0, 0.7, 1.9, 2.2, 4.1};
  const arofdoubleM y{0.3, -1.1, 2.7, 0.1, 5.9};
  arofdoubleM b, c, d;
  CubicSplineCoefficients(x, y, b, c, d);
  // At a node the offset must be exactly zero, so that the b, c and d terms vanish and y[i] is
  // returned without rounding.
  for (int i = 0; i < x.Length(); ++i) EXPECT_EQ(CubicSplineEvaluate(x, y, b, c, d, x[i]), y[i]);
}

// ---- Akima spline -------------------------------------------------------------------

TEST(AkimaSpline, PassesThroughItsNodesWithAConsistentDerivative) {
  const arofdoubleM x{0, 0.5, 1.3, 2, 3.1, 4, 5.2};
  arofdoubleM y(x.Length());
  for (int i = 0; i < x.Length(); ++i) y[i] = std::sin(x[i]);
  const arofdoubleM table = BuildAkimaSpline(x, y, x.Length());

  const int n = x.Length();
  // For 7 nodes the table has 34 entries. It starts with its own length, and entry 2 holds the
  // node count.
  ASSERT_EQ(table.Length(), 5 * n - 1);
  EXPECT_EQ(table[0], 5 * n - 1);
  EXPECT_EQ(table[1], 3.0);
  EXPECT_EQ(table[2], n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(AkimaSplineValue(table, x[i]), y[i], 1e-12) << i;

  // The derivative matches central differences of the value, inside and beyond the ends.
  const double h = 1e-6;
  // The last two points lie outside [0, 5.2], where the end polynomials are continued, unlike the
  // cubic spline above.
  for (double u : {0.2, 1.0, 2.6, 4.7, -0.5, 6.0}) {
    const double slope =
        (AkimaSplineValue(table, u + h) - AkimaSplineValue(table, u - h)) / (2 * h);
    EXPECT_NEAR(AkimaSplineDerivative(table, u), slope, 1e-6) << u;
  }
}

TEST(AkimaSpline, DoesNotOvershootAFlatRunAndKeepsALineStraight) {
  const arofdoubleM x{0, 1, 2, 3, 4, 5, 6, 7};
  const arofdoubleM step{0, 0, 0, 0, 1, 1, 1, 1};
  const arofdoubleM table = BuildAkimaSpline(x, step, 8);
  // int(u) picks the left node of the interval, so 2.5 expects step[2] = 0 and 5.5 expects step[5]
  // = 1. The point 2.5 is next to the jump between 3 and 4, where an ordinary cubic spline would
  // ripple.
  for (double u : {1.5, 2.5, 5.5}) EXPECT_EQ(AkimaSplineValue(table, u), step[int(u)]) << u;

  arofdoubleM line(8);
  for (int i = 0; i < 8; ++i) line[i] = 3 * x[i] - 2;
  // Akima weights are differences of neighbouring slopes. On a line they are all zero, so the 0/0
  // case has to yield the common slope of 3.
  const arofdoubleM lineTable = BuildAkimaSpline(x, line, 8);
  for (double u : {-1.0, 0.25, 3.3, 6.9, 9.0}) {
    EXPECT_NEAR(AkimaSplineValue(lineTable, u), 3 * u - 2, 1e-12) << u;
    EXPECT_NEAR(AkimaSplineDerivative(lineTable, u), 3, 1e-12) << u;
  }
}

TEST(AkimaSpline, DescendingInputGivesTheSameTableAndArgumentsStayUnchanged) {
  const arofdoubleM x{0, 1, 2.5, 3, 4.5, 6};
  const arofdoubleM y{1, 3, 2, 5, 4, 4.5};
  arofdoubleM xd(6), yd(6);
  for (int i = 0; i < 6; ++i) {
    xd[i] = x[5 - i];
    yd[i] = y[5 - i];
  }
  // Clone gives independent storage, so reordering the arguments in place during the build would
  // show up in the comparison.
  const arofdoubleM xdBefore = xd.Clone();
  const arofdoubleM ydBefore = yd.Clone();
  EXPECT_TRUE(SameValues(BuildAkimaSpline(x, y, 6), BuildAkimaSpline(xd, yd, 6)));
  EXPECT_TRUE(SameValues(xd, xdBefore));
  EXPECT_TRUE(SameValues(yd, ydBefore));
}

TEST(AkimaSpline, FewerThanFivePointsAbandonTheOperation) {
  const arofdoubleM x{0, 1, 2, 3};
  try {
    BuildAkimaSpline(x, x, 4);
    // Without this the test would pass when nothing is thrown.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "BuildAkimaSpline: N<5!");
  }
}

TEST(AkimaSpline, ThreePointDerivativeIsThatOfTheParabola) {
  // f = 2t^2 - t + 1 through t = 1, 2, 4: f' = 4t - 1.
  auto f = [](double t) { return 2 * t * t - t + 1; };
  for (double t : {1.0, 2.0, 4.0, 3.3})
    EXPECT_NEAR(ThreePointDerivative(t, 1, f(1), 2, f(2), 4, f(4)), 4 * t - 1, 1e-12);
}

// ---- Smoothing ------------------------------------------------------------------------

TEST(SmoothThreePoint, ShortArraysAreSharedLongerOnesAveraged) {
  const arofdoubleM shortOne{1, 2, 3};
  // The result shares storage with the argument here, so writing to one changes the other; from
  // four values on it is a new array.
  EXPECT_TRUE(SmoothThreePoint(shortOne, 1).SharesWith(shortOne));

  const arofdoubleM v{0, 3, 0, 3};
  const arofdoubleM r = SmoothThreePoint(v, 1);
  EXPECT_FALSE(r.SharesWith(v));
  // The ends average two values, (0 + 3) / 2 = 1.5, and inner entries three: (0 + 3 + 0) / 3 = 1
  // and (3 + 0 + 3) / 3 = 2.
  EXPECT_TRUE(SameValues(r, arofdoubleM{1.5, 1, 2, 1.5}));
  EXPECT_TRUE(SameValues(v, arofdoubleM{0, 3, 0, 3}));
}

// ---- Colour scales ----------------------------------------------------------------------

TEST(InterpolateColors, SpreadsKeysOverTheTableRoundingHalfToEven) {
  const std::int32_t red = 0x0000FF, blue = 0xFF0000;
  // The first and last arguments are highest indices, not counts: 10 gives 11 entries, and 1 means
  // two keys.
  const arofintM t = InterpolateColors(10, arofintM{red, blue}, 1);
  ASSERT_EQ(t.Length(), 11);
  EXPECT_EQ(t[0], red);
  EXPECT_EQ(t[10], blue);
  EXPECT_EQ(t[5], 0x800080);  // 127.5 -> 128 in both channels

  // 126.5 rounds to the even 126.
  EXPECT_EQ(InterpolateColors(2, arofintM{0, 253}, 1)[1], 126);

  // Several key intervals meet at their shared entry.
  const arofintM bw = InterpolateColors(4, arofintM{0, 0xFFFFFF, 0}, 2);
  // The keys land on entries 0, 2 and 4; the entries between are 127.5 in each channel, rounded to
  // 0x80.
  EXPECT_TRUE(SameValues(bw, arofintM{0, 0x808080, 0xFFFFFF, 0x808080, 0}));

  // As many keys as entries: copied.
  EXPECT_TRUE(SameValues(InterpolateColors(1, arofintM{7, 8, 9}, 2), arofintM{7, 8}));
}

TEST(BuildScaleLevels, ThinsAndCentresTheBandBoundaries) {
  struct Case {
    int size, count, labelSize;
    double lo, hi;
    bool logarithmic;
    std::vector<double> levels;
  };
  // The range is cut into count equal bands, or equal ratios when logarithmic (1 to 1000 in three
  // bands meets at 10 and 100). The expected steps agree with round(1.8 * count * labelSize /
  // size), for example 1.8 * 10 * 5 / 36 = 2.5. A single band has no inner boundary and gives the
  // upper end.
  const Case cases[] = {
      {100, 10, 5, 0, 10, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {100, 10, 10, 0, 10, false, {1, 3, 5, 7, 9}},   // step round(1.8) = 2
      {36, 10, 5, 0, 10, false, {1, 3, 5, 7, 9}},     // step round(2.5) = 2, half to even
      {100, 10, 20, 0, 10, false, {1, 5, 9}},         // step 4, start round(0.5) = 0
      {100, 11, 10, 0, 11, false, {2, 4, 6, 8, 10}},  // step 2, start round(1) = 1
      {10, 10, 50, 0, 10, false, {1}},                // no room: the first level only
      {0, 10, 5, 0, 10, false, {1}},                  // zero size likewise
      {100, 1, 5, 0, 10, false, {10}},
      {100, 3, 1, 1, 1000, true, {10, 100}},
      {100, 6, 20, 1, 1e6, true, {10, 1e3, 1e5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.count << " " << c.labelSize);
    const arofdoubleM levels =
        BuildScaleLevels(c.size, c.count, c.labelSize, c.lo, c.hi, c.logarithmic);
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(levels.Length(), static_cast<int>(c.levels.size()));
    for (int i = 0; i < levels.Length(); ++i)
      EXPECT_NEAR(levels[i], c.levels[i], 1e-9 * std::abs(c.levels[i]));
  }
  EXPECT_EQ(BuildScaleLevels(100, 0, 5, 0, 10, false).Length(), 0);
}

}  // namespace
}  // namespace qv
