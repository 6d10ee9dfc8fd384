#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/wavenumber_fit.h"
#include "numeric/bessel.h"

namespace qv {
namespace {

class StatusHost : public HeadlessCalcHost {
 public:
  std::vector<std::string> status;
  int messagePasses = 0;
  void ShowStatus(std::string_view text) override { status.emplace_back(text); }
  void ProcessMessages() override { ++messagePasses; }
};

// The 3D point-source potential rebuilt from the wavenumber set, times the distance:
// (2/pi) sum_i w_i K0(k_i r) sqrt(r^2 + y^2), 1 for a perfect transform.
double TransformRatio(const arofdoubleM& k, const arofdoubleM& w, double r, double y) {
  double sum = 0.0;
  for (int i = 0; i < k.Length(); ++i) sum += w[i] * BesselK0(k[i] * r);
  return 2.0 / std::numbers::pi * sum * std::hypot(r, y);
}

// A calculation object set up for the wavenumber choice only.
void PrepareForWaves(ResForwardInvers& calc, const CalcSettings& settings) {
  calc.ApplySettings(settings);
  calc.gridX = {0.0, 1.0, 2.0};
  calc.gridDepth = {0.0, 1.0};
  calc.gridTopo = {0.0, 0.0, 0.0};
}

TEST(Wavenumbers, InLineSetReproducesThePointSourceAtEveryDistance) {
  // Distances of a line with 0.5 m spacing, from 0.5 m to 200 m.
  CalcSettings s;
  s.StrikeOffsets = {0.0};
  for (int n = 1; n <= 400; n = std::max(n + 1, static_cast<int>(n * 1.12)))
    s.DistanceTable.Append(0.5 * n);
  s.DistanceTable.Append(200.0);
  ResForwardInvers calc(1);
  StatusHost host;
  calc.SetHost(&host);
  PrepareForWaves(calc, s);
  ASSERT_TRUE(calc.SetupWavenumbers(true));

  ASSERT_EQ(calc.waveCount, calc.waves.Length());
  EXPECT_GE(calc.waveCount, 5);
  EXPECT_LE(calc.waveCount, 10);
  for (int i = 1; i < calc.waveCount; ++i) EXPECT_LT(calc.waves[i - 1], calc.waves[i]);
  ASSERT_EQ(calc.waveWeights.Length(), 1);
  EXPECT_TRUE(SameValues(calc.waveWeights[0], calc.inLineWeights));
  EXPECT_FALSE(calc.waveWeights[0].SharesWith(calc.inLineWeights));
  for (double r : s.DistanceTable)
    EXPECT_NEAR(TransformRatio(calc.waves, calc.waveWeights[0], r, 0.0), 1.0, 0.01) << r;

  // Counts 5 .. 10 were tried, each with its progress text and a message pass.
  ASSERT_EQ(host.status.size(), 6u);
  EXPECT_EQ(host.status.front().rfind("KY optimization, ", 0), 0u);
  EXPECT_EQ(host.status.back(), "KY optimization, 100%");
  EXPECT_EQ(host.messagePasses, 6);
}

TEST(Wavenumbers, OneShortDistance) {
  const WavenumberRange range = InLineStartRange({0.1});
  EXPECT_DOUBLE_EQ(range.first, 1.415394733244273);
  // The last start is pi / r_min however short r_min is: a fixed bound in 1/m would
  // give a lab-scale survey another set than the same survey in the field.
  EXPECT_DOUBLE_EQ(range.last, std::numbers::pi / 0.1);
  EXPECT_DOUBLE_EQ(InLineStartRange({2.0, 50.0}).last, std::numbers::pi / 2.0);
  EXPECT_DOUBLE_EQ(InLineStartRange({2.0, 50.0}).first, std::acos(0.99) / 50.0);
  EXPECT_DOUBLE_EQ(OffLineStartRange({0.05, 3.0}, {0.0, 4.0}).last, 2.0 * std::numbers::pi / 0.05);
  EXPECT_DOUBLE_EQ(OffLineStartRange({0.05, 3.0}, {0.0, 4.0}).first, std::acos(0.99) / 4.0);

  // Every count fits one distance perfectly: the penalty decides for the fewest.
  CalcSettings s;
  s.DistanceTable = {0.1};
  ResForwardInvers calc(1);
  PrepareForWaves(calc, s);
  ASSERT_TRUE(calc.SetupWavenumbers(true));
  EXPECT_EQ(calc.waveCount, 5);
  EXPECT_NEAR(TransformRatio(calc.waves, calc.waveWeights[0], 0.1, 0.0), 1.0, 1e-12);
}

// A survey shrunk by a factor s as a whole gets the field set with every k_i divided
// and every weight multiplied by 1/s: the same transform in k r. (Only the rounding
// differs, which the optimiser carries a little further.)
TEST(Wavenumbers, SetScalesWithTheSurvey) {
  arofdoubleM field;
  for (int i = 1; i <= 40; ++i) field.Append(i);
  const WavenumberSetFit large = FitWavenumberSet(6, field);
  for (double s : {0.05, 0.01}) {
    arofdoubleM r = field.Clone();
    for (double& x : r) x *= s;
    const WavenumberSetFit small = FitWavenumberSet(6, r);
    ASSERT_EQ(small.waves.Length(), large.waves.Length()) << s;
    EXPECT_NEAR(small.misfit / large.misfit, 1.0, 1e-6) << s;
    for (int i = 0; i < large.waves.Length(); ++i) {
      EXPECT_NEAR(small.waves[i] * s / large.waves[i], 1.0, 1e-8) << s << " k" << i;
      EXPECT_NEAR(small.weights[i] * s / large.weights[i], 1.0, 1e-8) << s << " w" << i;
    }
  }
}

TEST(Wavenumbers, CountChoicePenalisesEveryExtraWavenumber) {
  struct Case {
    std::vector<double> logMisfits;  // counts 5, 6, ...
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      // (Misfits that tie exactly in floating point: ln F_n = -0.7 (n - 5).)
      {{0.0, -0.7, -1.4}, 5},         // a tie goes to the smaller count
      {{0.0, -0.7, -1.4 - 1e-9}, 7},  // strictly better
      {{0.0, -0.8, -1.4, -1.0}, 6},
      {{nan, -1.0, 5.0}, 6},  // a failed fit never wins
      {{nan, nan}, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseWavenumberCount(arofdoubleM::FromVector(c.logMisfits), 5), c.expected);
}

TEST(Wavenumbers, NegligibleWeightsGoWithTheirWavenumbers) {
  arofdoubleM k{1.0, 2.0, 3.0, 4.0, 5.0}, w{1.0, 0.0, 1e-21, 2.0, -1e-20};
  RemoveNegligibleWavenumbers(k, w);
  EXPECT_TRUE(SameValues(k, arofdoubleM{1.0, 4.0}));
  EXPECT_TRUE(SameValues(w, arofdoubleM{1.0, 2.0}));

  // The last one left is never removed.
  arofdoubleM k2{1.0, 2.0, 3.0}, w2{0.0, 1e-30, 0.0};
  RemoveNegligibleWavenumbers(k2, w2);
  EXPECT_EQ(k2.Length(), 1);
  EXPECT_EQ(w2.Length(), 1);
}

TEST(Wavenumbers, FreeWavenumbersStayWithinTheirBounds) {
  const arofdoubleM k{1.0, 2.0, 4.0, 8.0};
  const WavenumberBounds b = FreeWavenumberBounds(k);
  EXPECT_DOUBLE_EQ(b.lower[0], 0.1);
  EXPECT_DOUBLE_EQ(b.upper[0], std::cbrt(2.0));
  EXPECT_DOUBLE_EQ(b.lower[1], 2.0 / std::cbrt(2.0));
  EXPECT_DOUBLE_EQ(b.upper[2], 4.0 * std::cbrt(2.0));
  EXPECT_DOUBLE_EQ(b.upper[3], 80.0);
  EXPECT_DOUBLE_EQ(b.lower[3], 8.0 / std::cbrt(4.0));  // against the one two places below

  const arofdoubleM up = FreeWavenumberTrial(k, {100.0, 100.0, 100.0, 100.0}, b);
  const arofdoubleM down = FreeWavenumberTrial(k, {-100.0, -100.0, -100.0, -100.0}, b);
  const arofdoubleM small = FreeWavenumberTrial(k, {0.1, -0.1, 0.0, 0.2}, b);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(up[i], b.upper[i]);
    EXPECT_DOUBLE_EQ(down[i], b.lower[i]);
  }
  EXPECT_DOUBLE_EQ(small[0], std::exp(0.1));
  EXPECT_DOUBLE_EQ(small[1], 2.0 * std::exp(-0.1));
  EXPECT_DOUBLE_EQ(small[3], 8.0 * std::exp(0.2));
}

TEST(Wavenumbers, DampedSolutionsAddTheDampingToTheSingularValues) {
  const ararofdoubleM g{{2.0, 0.0}, {0.0, 4.0}};
  const ararofdoubleM x = DampedSolutions(g, {2.0, 4.0}, 3, 10.0, 0.1);
  ASSERT_EQ(x.Length(), 3);
  const double lambda[3] = {0.1, 1.0, 10.0};  // log-spaced, smallest first
  for (int m = 0; m < 3; ++m) {
    EXPECT_NEAR(x[m][0], 2.0 / (2.0 + lambda[m]), 1e-12) << m;
    EXPECT_NEAR(x[m][1], 4.0 / (4.0 + lambda[m]), 1e-12) << m;
  }
  // A zero singular value contributes nothing; non-finite input gives no solutions.
  const ararofdoubleM y = DampedSolutions({{2.0, 0.0}, {0.0, 0.0}}, {2.0, 5.0}, 2, 1.0, 0.5);
  ASSERT_EQ(y.Length(), 2);
  EXPECT_EQ(y[0][1], 0.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(DampedSolutions({{nan, 0.0}, {0.0, 1.0}}, {1.0, 1.0}, 2, 1.0, 0.5).IsEmpty());
}

TEST(Wavenumbers, AnalyticDerivativesMatchFiniteDifferences) {
  const arofdoubleM r{0.5, 1.0, 2.0, 5.0, 10.0, 20.0};
  // (k r stays off 2, where the Bessel approximation changes branch.)
  const arofdoubleM k{0.05, 0.3, 1.7};
  const WeightFitDerivatives d = WeightFitJacobian(k, r);
  const double h = 1e-5;
  for (int i = 0; i < k.Length(); ++i) {
    arofdoubleM up = k.Clone(), down = k.Clone();
    up[i] *= std::exp(h);
    down[i] *= std::exp(-h);
    const arofdoubleM uUp = WeightFitJacobian(up, r).ratios;
    const arofdoubleM uDown = WeightFitJacobian(down, r).ratios;
    for (int j = 0; j < r.Length(); ++j) {
      const double numeric = (std::log(uUp[j]) - std::log(uDown[j])) / (2.0 * h);
      EXPECT_NEAR(d.q[i][j], numeric, 1e-6 + 1e-4 * std::abs(numeric)) << i << " " << j;
    }
  }
  // The ratios are those of the weight fit.
  const TransformWeightFit fit = FitTransformWeights(k, r, 0.0);
  for (int j = 0; j < r.Length(); ++j) EXPECT_NEAR(d.ratios[j], fit.ratios[j], 1e-9);
}

TEST(Wavenumbers, OffLineSurveyGetsOneWeightSetPerOffset) {
  CalcSettings s;
  s.StrikeOffsets = {0.0, 2.0, 5.0};
  s.OffLineElectrodes = true;
  for (double y : s.StrikeOffsets) {
    for (double r = 1.0; r <= 40.0; r += 1.0) {
      s.DistanceTable.Append(r);
      s.DistanceOffsets.Append(y);
    }
  }
  ResForwardInvers calc(1);
  StatusHost host;
  calc.SetHost(&host);
  PrepareForWaves(calc, s);
  calc.inLineWeights = {42.0};
  ASSERT_TRUE(calc.SetupWavenumbers(true));

  // One trial of ten wavenumbers (none negligible here), and it stays in force.
  EXPECT_EQ(host.status, std::vector<std::string>{"KY optimization, 100%"});
  EXPECT_EQ(calc.waveCount, 10);
  ASSERT_EQ(calc.waves.Length(), 10);
  ASSERT_EQ(calc.waveWeights.Length(), 3);
  for (int o = 0; o < 3; ++o) {
    const double y = s.StrikeOffsets[o];
    ASSERT_EQ(calc.waveWeights[o].Length(), 10);
    // Set o is the fitted weights (set 0, offset 0) times cos(k_i y_o).
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(calc.waveWeights[o][i], calc.waveWeights[0][i] * std::cos(calc.waves[i] * y),
                  1e-12 * std::abs(calc.waveWeights[0][i]));
    for (double r = 1.0; r <= 40.0; r += 1.0)
      EXPECT_NEAR(TransformRatio(calc.waves, calc.waveWeights[o], r, y), 1.0, 0.01)
          << r << " " << y;
  }
  EXPECT_TRUE(SameValues(calc.inLineWeights, arofdoubleM{42.0})) << "in-line weights untouched";
}

TEST(Wavenumbers, StoredInLineFitWithTheOffLineFlagFitsEachOffset) {
  // The window flags off-line electrodes, but every offset is 0: the in-line fit stores
  // one set per offset and keeps the in-line weights it had.
  CalcSettings s;
  s.StrikeOffsets = {0.0};
  s.OffLineElectrodes = true;
  s.DistanceTable = {1.0, 2.0, 4.0, 8.0, 16.0};
  ResForwardInvers calc(1);
  PrepareForWaves(calc, s);
  calc.distanceTable = s.DistanceTable;
  calc.inLineWeights = {42.0};
  calc.FitWavenumbers(6, true);
  EXPECT_TRUE(SameValues(calc.inLineWeights, arofdoubleM{42.0}));
  ASSERT_EQ(calc.waveWeights.Length(), 1);
  EXPECT_EQ(calc.waveWeights[0].Length(), calc.waveCount);
  for (double r : s.DistanceTable)
    EXPECT_NEAR(TransformRatio(calc.waves, calc.waveWeights[0], r, 0.0), 1.0, 0.01) << r;
}

}  // namespace
}  // namespace qv
