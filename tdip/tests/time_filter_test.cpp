#include <gtest/gtest.h>

#include <cmath>

#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

// The step response of a Cole-Cole half-space of rho0 = 1 after the current is switched
// off: m e^(-t/tau) for c = 1, m e^(t/tau) erfc(sqrt(t/tau)) for c = 1/2.
double StepResponse(double t, double m, double tau, double c) {
  if (c == 1.0) return m * std::exp(-t / tau);
  return m * std::exp(t / tau) * std::erfc(std::sqrt(t / tau));
}

double Decay(const ResForwardInversTD& td, int window, double m, double tau, double c) {
  double sum = 0.0;
  for (int j = 0; j < td.Omegas.Length(); ++j)
    sum += td.TimeFilter[window][j] * ColeColeTestResistivity(td.Omegas[j], c, tau, m, 1.0).im;
  return sum;
}

TEST(TimeFilter, ReproducesTheClosedFormColeColeDecays) {
  ResForwardInversTD td(1);
  td.Times = arofdoubleM{0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
  td.FilterFreqCount = 30;
  td.FilterFreqLow = 1e-3;
  td.FilterFreqHigh = 1e4;
  for (double pulse : {0.0, 2.0}) {
    td.PulseTime = pulse;
    ASSERT_TRUE(td.BuildTDTimeFilter());
    ASSERT_EQ(td.Omegas.Length(), 30);
    EXPECT_DOUBLE_EQ(td.Omegas[0], 1e-3);
    EXPECT_NEAR(td.Omegas[29], 1e4, 1e-8);
    ASSERT_EQ(td.TimeFilter.Length(), 6);
    for (int k = 0; k < 6; ++k) {
      const double t = td.Times[k];
      for (double c : {1.0, 0.5}) {
        double expected = StepResponse(t, 0.2, 0.1, c);
        if (pulse > 0.0) expected -= StepResponse(t + pulse, 0.2, 0.1, c);
        EXPECT_NEAR(Decay(td, k, 0.2, 0.1, c), expected, c == 1.0 ? 2e-4 : 1e-3)
            << "pulse " << pulse << " c " << c << " t " << t;
      }
    }
  }
}

TEST(TimeFilter, FrequencyDataTakeTheirChannelFrequenciesOnce) {
  ResForwardInversTD td(1);
  TDWindowSettings w;
  w.ChannelKinds = arofintM{4, 5, 4, 5};
  // The last channel repeats the first frequency within 1e-5 rad/s.
  w.ChannelValues = arofdoubleM{1.0, 1.0, 0.125, 1.0 + 1e-7};
  td.ApplyWindowSettings(w);
  td.TimeFilter = ararofdoubleM(3);  // left alone
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_EQ(td.Omegas.Length(), 2);
  EXPECT_DOUBLE_EQ(td.Omegas[0], 2 * M_PI);
  EXPECT_DOUBLE_EQ(td.Omegas[1], 2 * M_PI * 0.125);
  EXPECT_EQ(td.TimeFilter.Length(), 3);
  EXPECT_EQ(td.FindFrequencyChannels(1), std::make_pair(2, -1));
  EXPECT_EQ(td.FindFrequencyChannels(0), std::make_pair(0, 1));
  EXPECT_EQ(td.FindFrequencyChannels(5), std::make_pair(-1, -1));

  arofdoubleM list;
  for (double v : {3.0, 3.0 + 2e-5, 3.0 + 5e-6, NoValue, 1.0}) AddUniqueValue(list, 1e-5, v);
  ASSERT_EQ(list.Length(), 3);
  EXPECT_EQ(list[1], 3.0 + 2e-5);
}

TEST(TimeFilter, RangeSearchFindsALimitPairThatFitsTheTestModels) {
  ResForwardInversTD td(1);
  td.Times = arofdoubleM{0.01, 0.1, 1.0};
  td.FilterFreqCount = 20;
  const ResForwardInversTD::FilterRangeSearch found = td.OptimizeTDFilterRange();
  ASSERT_TRUE(found.found);
  const double lower = found.lower, upper = found.upper;
  // Limits of one of the trials: 10^(-2 - 6s/200) and 10^(2 + 6s/200), s in 1 .. 200.
  const double s = (-2.0 - std::log10(lower)) * 200.0 / 6.0;
  EXPECT_NEAR(s, std::round(s), 1e-6);
  EXPECT_GE(std::round(s), 1.0);
  EXPECT_NEAR(std::log10(upper), 2.0 + 6.0 * std::round(s) / 200.0, 1e-9);
  // The engine is left with the filter of the last trial.
  EXPECT_NEAR(td.Omegas[0], 1e-8, 1e-20);
  EXPECT_NEAR(td.Omegas[19], 1e8, 1e-4);
}

// Debye decays m e^(-t/tau) through a filter of 15 frequencies: the default range misses
// them by 1 - 2 % of m; the range the search picks must do no worse.
TEST(TimeFilter, RangeSearchKeepsTheDefaultRangesAccuracyOnDebyeDecays) {
  ResForwardInversTD td(1);
  td.Times = arofdoubleM{0.01, 0.02, 0.04, 0.08, 0.16, 0.32, 0.64, 1.28};
  td.FilterFreqCount = 15;
  auto worst = [&] {
    double e = 0.0;
    for (double tau : {0.005, 0.02, 0.1, 0.5, 2.0})
      for (int k = 0; k < td.Times.Length(); ++k)
        e = std::max(
            e, std::fabs(Decay(td, k, 0.3, tau, 1.0) - StepResponse(td.Times[k], 0.3, tau, 1.0)) /
                   0.3);
    return e;
  };
  ASSERT_TRUE(td.BuildTDTimeFilter());
  const double defaultError = worst();
  EXPECT_LT(defaultError, 0.02);
  EXPECT_NEAR(td.CurrentFilterDebyeError(), defaultError, 0.5 * defaultError);

  const ResForwardInversTD::FilterRangeSearch found = td.OptimizeTDFilterRange();
  ASSERT_TRUE(found.found);
  td.FilterFreqLow = found.lower;
  td.FilterFreqHigh = found.upper;
  ASSERT_TRUE(td.BuildTDTimeFilter());
  EXPECT_LT(worst(), std::max(0.02, 1.05 * defaultError)) << found.lower << " " << found.upper;
  EXPECT_NEAR(td.CurrentFilterDebyeError(), found.debyeError, 1e-12);
}

TEST(TimeFilter, CountsOutsideTheDesignAreRefused) {
  ResForwardInversTD td(1);
  td.Times = arofdoubleM{0.1};
  td.FilterFreqCount = 1;
  EXPECT_FALSE(td.BuildTDTimeFilter());
  EXPECT_TRUE(td.Omegas.IsEmpty());
}

}  // namespace
}  // namespace qv
