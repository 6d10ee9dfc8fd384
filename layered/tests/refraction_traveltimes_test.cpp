/*
 * Compares first-arrival times and their derivatives from a ray tracer with closed-form answers
 * for flat and dipping layers. The fixture fills the tracer and a one-shot survey; the tests run
 * it, some after changing the model or survey, and check against a formula, a finite difference or
 * a second model. With distances in metres and velocities in metres per millisecond, the times are
 * in milliseconds. A test that moves receivers has to collect the positions again before it asks
 * for times.
 */
#include "layered/refraction_traveltimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv {
namespace {

// Flat ground at z 0 over 0..100 m, layers of the given velocities with boundaries
// z = depth + dip·x at 11 geometry nodes, one shot at 0 and receivers at 10..90.
struct Refraction {
  RefractionRayTracer tracer;
  adatasurv survey;

  Refraction(const std::vector<double>& velocities, const std::vector<double>& depths,
             double dip = 0.0) {
    tracer.Topography = {{0.0, 0.0}, {100.0, 0.0}};
    tracer.RefractionLayers.resize(velocities.size());
    for (std::size_t j = 0; j < velocities.size(); ++j) {
      tracer.RefractionLayers[j].Slowness = {1.0 / velocities[j]};
      // Layer 0 has no boundary of its own because the topography is its top. Layer j takes
      // depths[j - 1], so {5, 12} puts the top of layer 1 at 5 and that of layer 2 at 12.
      if (j == 0) continue;
      for (int k = 0; k <= 10; ++k)
        tracer.RefractionLayers[j].Boundary.push_back({10.0 * k, depths[j - 1] + dip * 10.0 * k});
    }
    aasource shot;
    shot.X = 0.0;
    for (int x = 10; x <= 90; x += 10) {
      shot.RecX.Append(x);
      shot.RecDepth.Append(0.0);
      shot.Observed.Append(1.0);
    }
    survey.Append(shot);
    tracer.CollectShotReceiverPositions(survey);
  }
  std::vector<double> Times(bool rebuild = true, bool derivatives = false) {
    tracer.CalcRefractionTraveltimes(survey, rebuild, derivatives);
    std::vector<double> t;
    for (double c : survey[0].Calculated) t.push_back(c);
    return t;
  }
  void ShiftBoundary(int j, double dz) {
    for (auto& p : tracer.RefractionLayers[j].Boundary) p.y += dz;
  }
  double Sensitivity(int parameter, int datum) const {
    return tracer.TraveltimeSensitivities[parameter][datum];
  }
};

TEST(RefractionTraveltimes, TwoLayersGiveDirectThenHeadWave) {
  Refraction model({1.0, 2.0}, {10.0});
  const auto t = model.Times();
  const double intercept = 2 * 10 * std::sqrt(1 - 0.25);  // 17.32 ms
  // Both waves arrive together where x = x / 2 + 17.32. Receivers at 10 to 30 therefore see the
  // direct wave and those from 40 on the head wave, which takes 37.32 there against 40.
  EXPECT_NEAR(intercept / (1 - 0.5), 34.64, 0.01);        // crossover distance
  for (int r = 0; r < 9; ++r) {
    const double x = 10.0 * (r + 1);
    const double expected = x <= 30 ? x : x / 2 + intercept;
    EXPECT_NEAR(t[r], expected, 0.02) << "x " << x;
  }
}

TEST(RefractionTraveltimes, DippingBoundaryFollowsTheDowndipHeadWave) {
  const double dip = 0.1, alpha = std::atan(dip), critical = std::asin(0.5);
  Refraction model({1.0, 2.0}, {5.0}, dip);
  const auto t = model.Times();
  // The boundary depth 5 is vertical, so h is about 4.975. At x 60 the head wave takes 60 ·
  // sin(35.71°) + 8.62, about 43.6, well ahead of the direct 60.
  const double h = 5.0 * std::cos(alpha);  // perpendicular depth below the shot
  for (int r = 5; r < 9; ++r) {
    const double x = 10.0 * (r + 1);
    const double headWave = x * std::sin(critical + alpha) + 2 * h * std::cos(critical);
    EXPECT_NEAR(t[r], std::min(x, headWave), 0.05) << "x " << x;
  }
}

TEST(RefractionTraveltimes, ThreeLayersMatchTheLayeredHalfSpace) {
  Refraction model({1.0, 2.0, 4.0}, {5.0, 12.0});
  const auto t = model.Times();
  for (int r = 0; r < 9; ++r) {
    const double x = 10.0 * (r + 1);
    // Head waves: x·sk + Σ 2·hj·sqrt(sj² − sk²) over the layers above refractor k.
    const double second = x * 0.5 + 2 * 5 * std::sqrt(1 - 0.25);
    // The intercepts are 8.66 and 15.74, so each branch comes first somewhere: the direct wave at
    // 10, the second layer at 20 (18.66), the third from 30 on (23.24 against 23.66).
    const double third =
        x * 0.25 + 2 * 5 * std::sqrt(1 - 0.0625) + 2 * 7 * std::sqrt(0.25 - 0.0625);
    EXPECT_NEAR(t[r], std::min({x, second, third}), 0.03) << "x " << x;
  }
}

TEST(RefractionTraveltimes, MovedBoundaryWithoutRebuildGivesNewTimes) {
  Refraction model({1.0, 2.0}, {10.0});
  model.Times();
  model.ShiftBoundary(1, 5.0);
  const auto t = model.Times(false);
  // With the boundary at 15 the time is 45 + 25.98 = 70.98. The model before the shift gave 62.32,
  // so stale times would fail here.
  EXPECT_NEAR(t[8], 45.0 + 2 * 15 * std::sqrt(0.75), 0.02);
  EXPECT_NEAR(t[0], 10.0, 1e-9);
}

TEST(RefractionTraveltimes, SlownessDerivativesSumToTheTime) {
  Refraction model({1.0, 2.0}, {10.0});
  model.Times(true, true);
  const int vel = model.tracer.VelParamOffset;
  for (int d = 0; d < 9; ++d) {
    // Scaling all slownesses scales the time alike, so the sum of s · dt/ds equals t. The
    // sensitivities are derivatives of ln t, which makes the sum 1; 1.0 and 0.5 are the slownesses
    // of velocities 1 and 2.
    const double sum = model.Sensitivity(vel, d) * 1.0 + model.Sensitivity(vel + 1, d) * 0.5;
    EXPECT_NEAR(sum, 1.0, 1e-5) << "datum " << d;
  }
}

TEST(RefractionTraveltimes, BoundaryDerivativesMatchFiniteDifferences) {
  Refraction model({1.0, 2.0}, {10.0});
  model.tracer.ThicknessMode = false;
  const auto t = model.Times(true, true);
  // Moving all 11 nodes together is what ShiftBoundary does, so the node derivatives are summed
  // before the comparison.
  std::vector<double> summed(9, 0.0);
  for (int m = 0; m <= 10; ++m)
    for (int d = 0; d < 9; ++d) summed[d] += model.Sensitivity(m, d);
  model.ShiftBoundary(1, 0.01);
  const auto up = model.Times(false);
  // Goes from +0.01 to -0.01 around the start model, hence the divisor 0.02 below.
  model.ShiftBoundary(1, -0.02);
  const auto down = model.Times(false);
  for (int d = 0; d < 9; ++d) {
    const double fd = (std::log(up[d]) - std::log(down[d])) / 0.02;
    if (10.0 * (d + 1) <= 30) {
      EXPECT_NEAR(summed[d], 0.0, 1e-6);
    } else {
      EXPECT_NEAR(summed[d], 1.732 / t[d], 0.02 * std::abs(fd));
      EXPECT_NEAR(summed[d], fd, 0.02 * std::abs(fd)) << "datum " << d;
    }
  }
}

TEST(RefractionTraveltimes, ThicknessDerivativesSumTheDeeperBoundaries) {
  Refraction depths({1.0, 2.0, 4.0}, {5.0, 12.0});
  depths.tracer.ThicknessMode = false;
  depths.Times(true, true);
  Refraction thicknesses({1.0, 2.0, 4.0}, {5.0, 12.0});
  thicknesses.Times(true, true);
  for (int m = 0; m <= 10; ++m)
    for (int d = 0; d < 9; ++d) {
      const double b1 = depths.Sensitivity(m, d), b2 = depths.Sensitivity(11 + m, d);
      // Thickening the first layer pushes both boundaries down, thickening the second only the
      // deeper one. Indices from 11 on are the second boundary's nodes.
      EXPECT_NEAR(thicknesses.Sensitivity(m, d), b1 + b2, 1e-6);
      EXPECT_NEAR(thicknesses.Sensitivity(11 + m, d), b2, 1e-6);
    }
}

TEST(RefractionTraveltimes, ReceiverAtTheShotHasTimeAndDerivativesZero) {
  Refraction model({1.0, 2.0}, {10.0});
  model.survey[0].RecX[0] = 0.0;
  model.tracer.CollectShotReceiverPositions(model.survey);
  const auto t = model.Times(true, true);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(model.survey[0].Offset[0], 1.0);
  for (const auto& v : model.tracer.TraveltimeSensitivities) EXPECT_EQ(v[0], 0.0f);
}

TEST(RefractionTraveltimes, BuriedReceiverIsReachedThroughItsExcursion) {
  Refraction model({1.0, 2.0}, {10.0});
  model.survey[0].RecDepth[0] = 3.0;   // 10 m along, 3 m down
  model.survey[0].RecDepth[1] = 0.05;  // treated as on the surface
  model.tracer.CollectShotReceiverPositions(model.survey);
  const auto t = model.Times();
  EXPECT_NEAR(t[0], std::hypot(10.0, 3.0), 1e-6);
  // The slanted path to 0.05 m depth would be about 0.00006 longer, which this tolerance would
  // catch.
  EXPECT_NEAR(t[1], 20.0, 1e-6);
}

TEST(RefractionTraveltimes, UnusableModelsLeaveTheSurveyAlone) {
  // In turn: a single layer, a layer without slowness, a boundary of one node, boundaries of
  // unequal length, and nodes at different x.
  const std::function<void(RefractionRayTracer&)> damage[] = {
      [](RefractionRayTracer& t) { t.RefractionLayers.resize(1); },
      [](RefractionRayTracer& t) { t.RefractionLayers[1].Slowness.clear(); },
      [](RefractionRayTracer& t) { t.RefractionLayers[1].Boundary.resize(1); },
      [](RefractionRayTracer& t) { t.RefractionLayers[2].Boundary.pop_back(); },
      [](RefractionRayTracer& t) { t.RefractionLayers[2].Boundary[3].x += 1; },
  };
  for (const auto& d : damage) {
    Refraction model({1.0, 2.0, 4.0}, {5.0, 12.0});
    d(model.tracer);
    model.survey[0].Calculated.SetLength(9);
    // An arbitrary mark that shows whether a refused calculation wrote into the results.
    model.survey[0].Calculated[4] = 3.5;
    EXPECT_FALSE(model.tracer.CalcRefractionTraveltimes(model.survey, true, true));
    EXPECT_EQ(model.survey[0].Calculated[4], 3.5);
  }
  // A survey whose receiver arrays were never sized is sized, not overrun.
  Refraction model({1.0, 2.0}, {10.0});
  model.survey[0].Calculated = {};
  model.survey[0].RecNode = {};
  EXPECT_TRUE(model.tracer.CalcRefractionTraveltimes(model.survey, true, false));
  EXPECT_NEAR(model.survey[0].Calculated[0], 10.0, 1e-9);
}

}  // namespace
}  // namespace qv
