/*
 * Checks the gravity and magnetic response of 2D polygon bodies, and the inversion that fits their
 * parameters, against closed forms, symmetry and equivalent models run through the same module. A
 * test puts bodies into the Fixture's model and stations into its survey, calls the module, then
 * reads the calculated values back from that survey. Changes to model or settings show up after
 * the next ComputeGMResponse. NoValue in an observation keeps a station out of the gravity or the
 * magnetic side. Some tests install local callbacks or a curve sink to see what the module
 * reports.
 */
#include "methods/gravimag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

// 6.6732e-11 in SI units, times 1000 for g/cm3 and 1e5 for mGal. The closed forms below use this
// copy, so they do not lean on the module's own constant.
constexpr double kG = 0.0066732;  // mGal per (g/cm3 · m)

// The defaults make a gravity station: an observed 0 is a value and takes part, while NoValue
// leaves that side out. Magnetic tests therefore pass NoValue for grav and any number for mag.
obs Station(double pos, double grav = 0.0, double mag = NoValue) {
  obs p;
  p.Pos = pos;
  p.GravObs = grav;
  p.MagObs = mag;
  return p;
}

// A model whose frame (group 0 polygon 0) carries nothing; bodies are added as polygons
// of group 1 with their own nodes.
struct Fixture {
  // Must stay declared before gm, because members are initialised in declaration order and gm is
  // built from it.
  survey store;
  GravMagModule gm{store};

  Fixture() { gm.Model.polygons = AllSpolygon{SPolygon{Polygon{}}, SPolygon{}}; }

  // A body through the points (kinds 0 unless given), ring in the given order.
  Polygon& AddBody(const arofcomplexM& points, double density, double kappa = 0.0,
                   arofintM kinds = {}) {
    Polygon body;
    for (int i = 0; i < points.Length(); ++i) {
      Tnode n;
      n.x = points[i].re;
      n.z = points[i].im;
      // A non-empty kinds needs one entry per point, in the order of the points.
      n.kind = kinds.IsEmpty() ? 0 : kinds[i];
      // The ring holds indices into the nodes shared by the whole model, so the index is taken
      // before the node is appended. A second 12-sided body gets 12..23.
      body.ring.Append(gm.Model.nodes.Length());
      gm.Model.nodes.Append(n);
    }
    // Replaces the whole parameter set, so density and susceptibility have to be written after it.
    body.params = EditorDefaultPolygonParams();
    body.params[polyparam::Density] = density;
    body.params[polyparam::Susceptibility] = kappa;
    gm.Model.polygons[1].Append(body);
    // Refers to the element stored in the group, not to the local body, so a caller can still
    // change the parameters the module will use.
    return gm.Model.polygons[1][gm.Model.polygons[1].High()];
  }

  // Approximates a horizontal cylinder by a regular polygon inscribed in its circle. The area
  // falls short by the factor sin(t)/t with t = 2 pi / sides: about 0.16 % for 64 sides, which
  // sets how closely a closed form can be met.
  void Gon(int sides, double radius, double depth, double density, double kappa) {
    arofcomplexM ring;
    for (int i = 0; i < sides; ++i) {
      const double a = 2.0 * std::numbers::pi * i / sides;
      ring.Append({radius * std::cos(a), depth + radius * std::sin(a)});
    }
    AddBody(ring, density, kappa);
  }

  // Fills in the five field settings and marks the survey as magnetic. A test that sets
  // MagneticSurvey without this gets the request for settings instead of a response. addField 0
  // leaves the incident field out of the result, 1 adds it.
  void Field(double inclination, double field, double addField) {
    EnsureGMFieldSettings(store);
    store.GMFieldSettings[gmsetting::Inclination] = inclination;
    store.GMFieldSettings[gmsetting::Declination] = 0.0;
    store.GMFieldSettings[gmsetting::Field] = field;
    store.GMFieldSettings[gmsetting::Azimuth] = 0.0;
    store.GMFieldSettings[gmsetting::AddField] = addField;
    store.MagneticSurvey = true;
  }

  double Grav(int i) const { return store.GMPoints[i].GravCalc; }
  double Mag(int i) const { return store.GMPoints[i].MagCalc; }
};

// Talwani's rectangle: the attraction of a 2D prism x1..x2, z1..z2 at (x, 0).
double Prism(double x, double x1, double x2, double z1, double z2, double rho) {
  // Corner term of the double integral of 2z / (x^2 + z^2). Integrating over z gives the
  // logarithm, then over x this expression less 2x, which cancels between the z2 and z1 corners
  // and is left out.
  auto f = [](double xx, double z) {
    return xx * std::log(xx * xx + z * z) + 2.0 * z * std::atan2(xx, z);
  };
  const double a = x1 - x, b = x2 - x;
  // For the prism -10..10, 10..20 seen from 0, f(10, 20) is 80.69 and f(10, 10) is 68.69. Both
  // sides give the same difference, so the result is kG * 2 * 12.00 = 0.16017.
  return kG * rho * (f(b, z2) - f(a, z2) - f(b, z1) + f(a, z1));
}

// Rings run counter-clockwise in (x, z) axes, as the polygon editor stores them.
TEST(GravMag, RectangleMatchesTalwani) {
  Fixture f;
  f.AddBody(arofcomplexM{{-10, 10}, {10, 10}, {10, 20}, {-10, 20}}, 1.0);
  f.store.GMPoints = DynArray<obs>{Station(0), Station(10), Station(30), Station(-10)};
  f.gm.ComputeGMResponse();
  EXPECT_NEAR(f.Grav(0), 0.16017, 2e-5);
  EXPECT_NEAR(f.Grav(1), 0.12461, 2e-5);
  EXPECT_NEAR(f.Grav(2), 0.03735, 2e-5);
  EXPECT_NEAR(f.Grav(0), Prism(0, -10, 10, 10, 20, 1.0), 1e-5);
  EXPECT_NEAR(f.Grav(3), f.Grav(1), 1e-9);  // symmetric over the centre
}

TEST(GravMag, CylinderMatchesLineMassAndFollowsDensitySign) {
  // The negative density checks that the sign carries through; the tolerance below takes the
  // absolute value, as it would otherwise be negative and fail.
  for (const double rho : {0.5, -0.5}) {
    Fixture f;
    f.Gon(64, 5.0, 20.0, rho, 0.0);
    f.store.GMPoints = DynArray<obs>{Station(0), Station(20), Station(40)};
    f.gm.ComputeGMResponse();
    for (int i = 0; i < 3; ++i) {
      const double x = f.store.GMPoints[i].Pos, z = 20.0;
      // Attraction of a line mass, 2 G m z / (x^2 + z^2), with m = pi * rho * 5^2. The 0.5 %
      // allowed leaves room for the polygon's 0.16 % smaller area.
      const double expected = 2 * std::numbers::pi * kG * rho * 25.0 * z / (x * x + z * z);
      EXPECT_NEAR(f.Grav(i), expected, 0.005 * std::fabs(expected)) << x;
    }
  }
  // The closed form's own values.
  EXPECT_NEAR(2 * std::numbers::pi * kG * 0.5 * 25.0 * 20.0 / 400.0, 0.026206, 1e-6);
}

TEST(GravMag, VerticalFieldOverCylinderHasTheLineDipoleShape) {
  Fixture f;
  f.Gon(64, 5.0, 20.0, 0.0, 1.0);
  f.Field(90.0, 50000.0, 0.0);
  f.store.GMPoints =
      DynArray<obs>{Station(0, NoValue, 0), Station(20, NoValue, 0), Station(40, NoValue, 0)};
  f.gm.ComputeGMResponse();
  // Guards the ratios below, which divide by this value.
  ASSERT_NE(f.Mag(0), 0.0);
  // Over a vertically magnetised cylinder the anomaly goes as (z^2 - x^2) / (z^2 + x^2)^2. It
  // crosses zero where x equals the depth, here 20.
  EXPECT_NEAR(f.Mag(1) / f.Mag(0), 0.0, 0.005);
  // At x = 40 the shape gives -1200 / 2000^2 = -0.0003 against 1 / 400 = 0.0025 overhead, a ratio
  // of -0.12. Ratios leave the amplitude out of the check.
  EXPECT_NEAR(f.Mag(2) / f.Mag(0), -0.12, 0.005);
  const double at0 = f.Mag(0);

  // Linear in the susceptibility.
  f.gm.Model.polygons[1][0].params[polyparam::Susceptibility] = 2.5;
  f.gm.ComputeGMResponse();
  EXPECT_NEAR(f.Mag(0), 2.5 * at0, 1e-9 * std::fabs(at0));
}

TEST(GravMag, IncidentFieldIsAddedToMagneticPointsOnly) {
  Fixture f;
  f.Gon(16, 5.0, 20.0, 0.2, 1.0);
  f.Field(90.0, 50000.0, 0.0);
  f.store.GMPoints = DynArray<obs>{Station(0, 1.0, 0.0), Station(10, 1.0, NoValue)};
  f.gm.ComputeGMResponse();
  // Kept from the run with AddField 0, so the second run can differ only by the incident field.
  const double anomaly = f.Mag(0);
  f.store.GMFieldSettings[gmsetting::AddField] = 1.0;
  f.gm.ComputeGMResponse();
  EXPECT_NEAR(f.Mag(0), anomaly + 50000.0, 1e-6);
  // The second station has no magnetic observation, so not even the 50000 is written to it.
  EXPECT_EQ(f.Mag(1), 0.0);
  EXPECT_NE(f.Grav(1), 0.0);  // gravity still computed there
}

TEST(GravMag, GradientPointIsLowerMinusUpperSensor) {
  Fixture f;
  f.Gon(16, 5.0, 20.0, 0.7, 1.0);
  f.Field(60.0, 48000.0, 0.0);
  // The copies are made before heights are set, so the three points differ only in what follows.
  obs lower = Station(3, 0.0, 0.0), upper = lower, gradient = lower;
  lower.GravHeight = lower.MagHeight = 2.0;
  upper.GravHeight = upper.MagHeight = 4.0;
  gradient.GravHeight = gradient.MagHeight = 3.0;
  gradient.GravComponent = gradient.MagComponent = 1;
  // The base is the sensor spacing: 2 m around height 3 puts the sensors at 2 and 4, the heights
  // of the two plain points. A component of 1 marks the point as a gradient.
  gradient.GravBase = gradient.MagBase = 2.0;
  f.store.GMPoints = DynArray<obs>{lower, upper, gradient};
  f.gm.ComputeGMResponse();
  EXPECT_NEAR(f.Grav(2), f.Grav(0) - f.Grav(1), 1e-12);
  EXPECT_NEAR(f.Mag(2), f.Mag(0) - f.Mag(1), 1e-9);
  // The lower sensor is nearer to a body of positive density and so reads more, which fixes the
  // order of the difference.
  EXPECT_GT(f.Grav(2), 0.0);
}

TEST(GravMag, BodyOnTheModelBottomIsContinuedOutward) {
  // Body x 0..100, z 40..50 on the bottom (kinds: left 1, bottom corners 2 and 4,
  // right 5); W = 100 adds three rings that with the body fill x -100..200, z 40..60.
  const arofcomplexM body{{0, 40}, {100, 40}, {100, 50}, {0, 50}};
  const arofintM kinds{nodekind::Left, nodekind::Right, nodekind::BottomRight,
                       nodekind::BottomLeft};
  Fixture extended;
  extended.AddBody(body, 1.0, 0.0, kinds);
  // W is the distance from the first mesh node to the last, 80 - (-20) = 100.
  extended.gm.Model.xNodes = arofdoubleM{-20, 30, 80};  // W = 100
  Fixture plain;
  plain.AddBody(arofcomplexM{{-100, 40}, {200, 40}, {200, 60}, {-100, 60}}, 1.0);
  Fixture noWidth;
  noWidth.AddBody(body, 1.0, 0.0, kinds);
  noWidth.gm.Model.xNodes = arofdoubleM{5, 5};  // W = 0: no extension
  // Pointers, because a list of Fixture values would compute on copies and leave the originals
  // read below untouched.
  for (Fixture* f : {&extended, &plain, &noWidth}) {
    // x = -30 lies beside the body but above its leftward continuation, so the two cases differ
    // clearly there.
    f->store.GMPoints = DynArray<obs>{Station(50), Station(-30)};
    f->gm.ComputeGMResponse();
  }
  for (int i = 0; i < 2; ++i) {
    // Same module on both sides, hence the tight tolerance; the closed form below is met only to
    // 1e-5.
    EXPECT_NEAR(extended.Grav(i), plain.Grav(i), 1e-9);
    EXPECT_NEAR(plain.Grav(i), Prism(plain.store.GMPoints[i].Pos, -100, 200, 40, 60, 1.0), 1e-5);
    EXPECT_NEAR(noWidth.Grav(i), Prism(extended.store.GMPoints[i].Pos, 0, 100, 40, 50, 1.0), 1e-5);
  }
}

TEST(GravMag, StationOnAVertexStaysFinite) {
  // The station sits 0.001 m above the surface z 0: a vertex there.
  Fixture f;
  f.AddBody(arofcomplexM{{0, -0.001}, {10, -0.001}, {10, 10}, {0, 10}}, 1.0);
  // The first station coincides with the vertex at (0, -0.001), where the distance is 0 and a
  // logarithm of it would be infinite. The second, 1e-7 m aside, shows what value the first should
  // approach.
  f.store.GMPoints = DynArray<obs>{Station(0), Station(1e-7)};
  f.gm.ComputeGMResponse();
  ASSERT_TRUE(std::isfinite(f.Grav(0)));
  EXPECT_NEAR(f.Grav(0), f.Grav(1), 1e-5);
}

TEST(GravMag, EmptyDensityCountsAsZeroAndIsNotedOnce) {
  Fixture f;
  f.Gon(8, 2.0, 10.0, 0.0, 0.0);
  // This body has the same ring as the next one, so any density assumed for it would show directly
  // in the sum.
  f.gm.Model.polygons[1][0].params[polyparam::Density] = std::monostate{};
  f.Gon(8, 2.0, 10.0, 1.0, 0.0);
  f.Gon(8, 3.0, 30.0, 0.0, 0.0);
  f.gm.Model.polygons[1][2].params[polyparam::Density] = std::string("*");
  f.store.GMPoints = DynArray<obs>{Station(0)};
  f.gm.ComputeGMResponse();
  Fixture alone;
  alone.Gon(8, 2.0, 10.0, 1.0, 0.0);
  alone.store.GMPoints = DynArray<obs>{Station(0)};
  alone.gm.ComputeGMResponse();
  // The unset density and the "*" both add nothing, which leaves the middle body alone.
  EXPECT_NEAR(f.Grav(0), alone.Grav(0), 1e-12);
  // Two bodies lack a numeric density, yet there is one note for the run.
  EXPECT_EQ(f.gm.Notes.size(), 1u);
}

TEST(GravMag, SurfaceGivesThePointHeights) {
  // A point on a surface at z 5 sees a body at depth 20 from 15 m away.
  Fixture f, flat;
  f.Gon(32, 3.0, 20.0, 1.0, 0.0);
  flat.Gon(32, 3.0, 15.0, 1.0, 0.0);
  f.gm.Model.surface = arofcomplexM{{-100, 5}, {100, 5}};
  f.store.GMPoints = DynArray<obs>{Station(4)};
  flat.store.GMPoints = DynArray<obs>{Station(4)};
  f.gm.ComputeGMResponse();
  flat.gm.ComputeGMResponse();
  // The height taken from the surface is also written back to the point.
  EXPECT_EQ(f.store.GMPoints[0].Z, 5.0);
  EXPECT_NEAR(f.Grav(0), flat.Grav(0), 1e-9);
}

TEST(GravMag, SensitivitiesAreTheResponseOfUnitValues) {
  Fixture f;
  f.Gon(12, 4.0, 15.0, 0.3, 0.0);
  f.Gon(12, 4.0, 30.0, -0.4, 0.0);
  f.store.GMPoints = DynArray<obs>{Station(-20), Station(0, NoValue), Station(25)};
  ararofdoubleM j;
  // j gets one row per polygon and one column per point that has a gravity value.
  f.gm.CalcPolygonGravMag(true, j, 0, 1);
  ASSERT_EQ(j.Length(), 2);
  ASSERT_EQ(j[0].Length(), 2);  // the point without gravity has no column
  f.gm.ComputeGMResponse();
  // The response is linear in density, so densities times sensitivities must add up to it. Column
  // 1 belongs to point 2, because the middle point was skipped.
  EXPECT_NEAR(0.3 * j[0][1] - 0.4 * j[1][1], f.Grav(2), 1e-12);
}

TEST(GravMag, InversionOfTwoPolygonsLowersTheMisfit) {
  Fixture truth;
  truth.Gon(12, 20.0, 40.0, 1.0, 0.0);
  // Made at the same place as the first body; its nodes are 12..23, which is what the shift below
  // relies on.
  truth.Gon(12, 20.0, 40.0, -0.8, 0.0);
  // Move the second body sideways.
  for (int i = 12; i < 24; ++i) truth.gm.Model.nodes[i].x += 60.0;
  DynArray<obs> points;
  for (int i = 0; i < 15; ++i) points.Append(Station(-60.0 + 12.0 * i));
  // points is read again below for the calculated values, so this assignment has to share its
  // elements with the survey instead of copying them.
  truth.store.GMPoints = points;
  truth.gm.ComputeGMResponse();

  Fixture f;
  f.gm.Model.nodes = truth.gm.Model.nodes;
  f.gm.Model.polygons = truth.gm.Model.polygons;
  // Done after truth has been computed, so it does not matter whether the polygons are shared with
  // truth.
  for (Polygon& p : f.gm.Model.polygons[1]) p.params[polyparam::Density] = 0.0;
  // Clone separates the observations from truth's points before they are overwritten.
  DynArray<obs> observed = points.Clone();
  for (obs& p : observed) p.GravObs = p.GravCalc;
  f.store.GMPoints = observed;
  auto misfit = [&] {
    double sum = 0.0;
    for (const obs& p : f.store.GMPoints)
      sum += (p.GravCalc - p.GravObs) * (p.GravCalc - p.GravObs);
    return sum;
  };
  // observed still carries truth's GravCalc, equal to GravObs. Without this run on zero densities
  // the starting misfit would be 0 and the comparison below could not pass.
  f.gm.ComputeGMResponse();
  const double before = misfit();
  f.gm.InvertPolygonGM(false, 10);
  // The damping search weighs the model norm too, so the fit is not exact.
  EXPECT_LT(misfit(), 0.75 * before) << before;
  // The signs follow the true densities, 1.0 and -0.8.
  EXPECT_GT(std::get<double>(f.gm.Model.polygons[1][0].params[polyparam::Density]), 0.0);
  EXPECT_LT(std::get<double>(f.gm.Model.polygons[1][1].params[polyparam::Density]), 0.0);
}

TEST(GravMag, InversionResultIsClampedToTheBounds) {
  for (const bool bounded : {true, false}) {
    Fixture f;
    f.Gon(12, 5.0, 15.0, 3.5, 0.0);
    DynArray<obs> points;
    for (int i = 0; i < 5; ++i) points.Append(Station(-20.0 + 10.0 * i));
    f.store.GMPoints = points;
    f.gm.ComputeGMResponse();
    // With a zero misfit the data ask for no change, so any move of the density comes from the
    // bounds.
    for (obs& p : f.store.GMPoints) p.GravObs = p.GravCalc;  // the model fits exactly
    // The slot after DensityLow is the upper bound: 3.5 has to come down to 3.0, although that
    // worsens the fit.
    if (bounded) f.gm.Model.polygons[1][0].params[polyparam::DensityLow + 1] = 3.0;
    f.gm.InvertPolygonGM(false, 3);
    EXPECT_NEAR(std::get<double>(f.gm.Model.polygons[1][0].params[polyparam::Density]),
                bounded ? 3.0 : 3.5, 1e-9);
  }
}

TEST(GravMag, InversionWithoutPolygonsOrDataChangesNothing) {
  Fixture noBody;
  noBody.store.GMPoints = DynArray<obs>{Station(0, 1.0), Station(5, 1.0)};
  noBody.gm.InvertPolygonGM(false, 5);
  EXPECT_EQ(noBody.store.GMPoints[0].GravCalc, 0.0);

  Fixture noData;
  noData.Gon(8, 2.0, 10.0, 0.5, 0.0);
  noData.store.GMPoints = DynArray<obs>{Station(0, NoValue), Station(5, NoValue)};
  noData.gm.InvertPolygonGM(false, 5);
  EXPECT_EQ(std::get<double>(noData.gm.Model.polygons[1][0].params[polyparam::Density]), 0.5);

  // Magnetic data without a field: every sensitivity is 0.
  Fixture noField;
  noField.Gon(8, 2.0, 10.0, 0.0, 0.25);
  noField.store.GMPoints = DynArray<obs>{Station(0, NoValue, 3.0), Station(5, NoValue, 4.0)};
  // A marker value that no run here would produce; finding it afterwards shows the response was
  // not recomputed.
  noField.store.GMPoints[0].MagCalc = 99.0;
  bool redrawn = false;
  noField.gm.DrawPolygons = [&] { redrawn = true; };
  noField.gm.InvertPolygonGM(true, 5);
  EXPECT_FALSE(redrawn);
  EXPECT_EQ(noField.store.GMPoints[0].MagCalc, 99.0);
  EXPECT_EQ(std::get<double>(noField.gm.Model.polygons[1][0].params[polyparam::Susceptibility]),
            0.25);
}

TEST(GravMag, SubtractMedianNeedsThreeValuesAndUsesTheTrimmedMean) {
  Fixture two;
  two.store.GMPoints = DynArray<obs>{Station(0, 5.0), Station(1, 7.0), Station(2, NoValue)};
  // Argument 0 selects gravity and 1 magnetics. Only two stations carry a value here, one short of
  // the minimum, so nothing is subtracted.
  two.gm.SubtractGMMedian(0);
  EXPECT_EQ(two.store.GMPoints[0].GravObs, 5.0);
  EXPECT_EQ(two.store.GMPoints[1].GravObs, 7.0);

  // Six far values go; the three left (0, 0.1, 0.2) have the mean 0.1.
  Fixture nine;
  const double values[] = {100, 0.0, -100, 0.1, 200, -200, 0.2, 300, -300};
  for (int i = 0; i < 9; ++i) nine.store.GMPoints.Append(Station(i, NoValue, values[i]));
  nine.store.GMPoints.Append(Station(9, NoValue, NoValue));
  // The raw copy is filled first so the loop below can show that it stays as it was.
  for (obs& p : nine.store.GMPoints) p.MagObsRaw = p.MagObs;
  nine.gm.SubtractGMMedian(1);
  for (int i = 0; i < 9; ++i) {
    // The mean comes from the three kept values but is taken off the far ones too: 100 becomes
    // 99.9.
    EXPECT_NEAR(nine.store.GMPoints[i].MagObs, values[i] - 0.1, 1e-12);
    EXPECT_EQ(nine.store.GMPoints[i].MagObsRaw, values[i]);
  }
  // NoValue must not be shifted, or the point would start to count as measured.
  EXPECT_EQ(nine.store.GMPoints[9].MagObs, NoValue);
}

// Keeps what the module draws, for curve numbers 0 to 3. The legend flags start as true, so a
// false one proves that the module switched it off.
struct RecordingCurves : GMCurveSink {
  int cleared = 0;
  std::vector<std::vector<std::pair<double, double>>> curves{4};
  // Parentheses ask for four copies of true; braces would select the list-of-elements constructor.
  std::vector<bool> legend = std::vector<bool>(4, true);
  void ClearCurves() override {
    ++cleared;
    for (auto& c : curves) c.clear();
  }
  void AddPoint(int curve, double x, double y) override { curves[curve].push_back({x, y}); }
  void ShowInLegend(int curve, bool shown) override { legend[curve] = shown; }
};

TEST(GravMag, DrawAndClear) {
  Fixture f;
  RecordingCurves sink;
  f.gm.Curves = &sink;
  bool closed = false;
  f.gm.CloseWindow = [&] { closed = true; };
  f.store.GMPoints = DynArray<obs>{Station(0, 1.0), Station(5, 2.0), Station(9, NoValue)};
  f.store.GMPoints[1].GravCalc = NoValue;
  f.gm.DrawGMData();
  // The station at 9 has no observation and is left out.
  EXPECT_EQ(sink.curves[0].size(), 2u);
  // Only the first station remains: the second has no calculated value, and the third is not drawn
  // even for the calculated curve.
  EXPECT_EQ(sink.curves[1].size(), 1u);
  EXPECT_TRUE(sink.curves[2].empty());
  EXPECT_TRUE(sink.legend[0]);
  // No station has a magnetic value, so the empty curve loses its legend entry as well.
  EXPECT_FALSE(sink.legend[2]);
  f.gm.ClearGMData();
  EXPECT_TRUE(f.store.GMPoints.IsEmpty());
  EXPECT_TRUE(closed);
}

TEST(GravMag, IncompleteFieldAsksForTheSettingsOnce) {
  Fixture f;
  f.Gon(8, 2.0, 10.0, 0.0, 1.0);
  // Field() is not called, so the survey claims magnetics while its settings are incomplete.
  f.store.MagneticSurvey = true;
  int asked = 0;
  f.gm.ShowObservationSettings = [&] { ++asked; };
  f.store.GMPoints = DynArray<obs>{Station(0, NoValue, 1.0)};
  ararofdoubleM unused;
  f.gm.CalcPolygonGravMag(true, unused, 1, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.Mag(0), 0.0);  // nothing to compute with
  EXPECT_FALSE(f.gm.Notes.empty());
}

}  // namespace
}  // namespace qv
