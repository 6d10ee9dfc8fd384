/*
 * Checks two steps that prepare data for an inversion, on engine states built by hand that hold a
 * single record. PrepareDataScales picks a transform kind and a scale for the data;
 * UpdateRobustWeights then lowers the weights of badly fitted data in the same state, so the test
 * calls it second. No forward solution runs: the calculated values are given outright.
 */
#include "engines64/model_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::engine64 {
namespace {

// One record with the given observed and calculated potentials (apparent values equal
// to them).
EngineState WithData(const std::vector<double>& observed, const std::vector<double>& calculated) {
  EngineState st;
  const int n = static_cast<int>(observed.size());
  Source s;
  s.MElectrodes = arofintM(n);
  s.ObsPotential = arofdoubleM(n);
  s.CalcPotential = arofdoubleM(n);
  // The loop runs over the observed values, so `calculated` needs at least as many entries.
  for (int i = 0; i < n; ++i) {
    s.ObsPotential[i] = observed[static_cast<std::size_t>(i)];
    s.CalcPotential[i] = calculated[static_cast<std::size_t>(i)];
  }
  s.ObsApparent = s.ObsPotential.Clone();
  s.CalcApparent = s.CalcPotential.Clone();
  st.SourceList = Asource{s};
  st.DataCount = n;
  return st;
}

TEST(DataScales, KindAndScaleFollowSignsAndSettings) {
  struct Case {
    const char* name;
    bool keepSign, autoScale;
    int bFactor;
    std::vector<double> observed, calculated;
    std::vector<int> kinds;
    double scale;  // of every signed datum
  };
  // Without KeepSign only the observed zero is signed, and -0.5 stays kind 0. With it, a negative
  // value on either side is enough: 0.5 against -0.1 and -0.4 against 0.1 both give kind 1.
  const std::vector<Case> cases = {
      {"plain: zero values get the signed transform", false, false, 1, {0.2, 0.0, -0.5}, {0.3, 0.1, -0.1}, {0, 1, 0}, 2.0},
      {"keep sign: both negative", true, false, 1, {0.2, -0.4, 0.5}, {0.3, -0.1, -0.1}, {0, 1, 1}, 2.0},
      {"keep sign with BFactor -1: all signed", true, false, -1, {0.2, 0.4}, {0.3, 0.1}, {1, 1}, 2.0},
      {"automatic scale", true, true, 1, {0.2, -0.4}, {0.3, 0.1}, {0, 1}, 1e-6},
      {"all observed zero", false, false, 1, {0.0, 0.0}, {0.3, 0.1}, {1, 1}, 1e20},
  };
  for (const Case& c : cases) {
    EngineState st = WithData(c.observed, c.calculated);
    st.KeepSign = c.keepSign;
    st.AutoResistivityScale = c.autoScale;
    st.BFactor = c.bFactor;
    PrepareDataScales(st);
    ASSERT_EQ(st.DataTransformKind.Length(), static_cast<int>(c.kinds.size())) << c.name;
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      const int d = static_cast<int>(i);
      EXPECT_EQ(st.DataTransformKind[d], c.kinds[i]) << c.name << " " << i;
      if (c.kinds[i] == 1) {
        EXPECT_DOUBLE_EQ(st.DataScale[d], c.scale) << c.name << " " << i;
      }
    }
  }
}

TEST(RobustWeights, LargeResidualsLoseWeightAndNoWeightRises) {
  EngineState st = WithData({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {1.0, 2.1, 2.0, 4.4, 5.0, 60.0});
  PrepareDataScales(st);
  // Datum 4 joins a zero weight to a zero residual; a NaN from 0 / 0 would fail the comparisons
  // below.
  const arofdoubleM before{1.0, 0.5, 2.0, 1.0, 0.0, 1.0};
  st.CurrentWeights = before.Clone();
  UpdateRobustWeights(st);
  // By the formula below, datum 3 (4.4 / 4.0 = 1.1) would rise to 1.175 / ln 1.1, about 12.3, so
  // the old weight has to act as a ceiling.
  for (int i = 0; i < before.Length(); ++i) EXPECT_LE(st.CurrentWeights[i], before[i]) << i;
  EXPECT_EQ(st.CurrentWeights[0], 1.0);  // zero residual
  EXPECT_EQ(st.CurrentWeights[4], 0.0);
  EXPECT_EQ(st.CurrentWeights[3], 1.0);  // a small residual keeps its weight
  // The outlier: sqrt(w) / a x S1 / S2 with a = ln 10, S1 / S2 about 1.175.
  EXPECT_NEAR(st.CurrentWeights[5], 1.175 / std::log(10.0), 0.01);

  // With an updated Jacobian nothing changes.
  st.CurrentWeights = before.Clone();
  st.JacobianUpdated = 1;
  UpdateRobustWeights(st);
  for (int i = 0; i < before.Length(); ++i) EXPECT_EQ(st.CurrentWeights[i], before[i]);
}

}  // namespace
}  // namespace qv::engine64
