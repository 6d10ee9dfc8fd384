#include <gtest/gtest.h>

#include <cmath>

#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

namespace qv {
namespace {

// Three receivers of two channels; the middle one has no DC value, the last weight 0.5.
void FillThreeReceivers(ResForwardInversTD& td, double lastDc = 50.0) {
  td::source s;
  s.AIndex = 0;
  s.BIndex = 1;
  s.MIndexes = arofintM{2, 3, 4};
  s.NIndexes = arofintM{3, 4, 5};
  s.DCObs = arofdoubleM{100.0, NoValue, lastDc};
  s.DCCalc = arofdoubleM{90.0, 80.0, 40.0};
  s.Weights = arofdoubleM{1.0, 1.0, 0.5};
  s.ChannelObs =
      ararofdoubleM{arofdoubleM{10.0, 5.0}, arofdoubleM{8.0, 4.0}, arofdoubleM{2.0, 1.0}};
  td.Data = td::Asource{s};
  td.Times = arofdoubleM{1.0, 3.0};
  TDWindowSettings w;
  w.ChannelKinds = arofintM{2, 2};
  td.ApplyWindowSettings(w);
  td.InvertResistivity = true;
  td.InvertIP = true;
  td.DataKind = 1;
  td.DataLogCoeff = 10.0;
  td.TDTrendFactor = 1.0;
  td.PrepareForwardStorage();
  // The calculated decays after a forward.
  td.Data[0].ChannelCalc =
      ararofdoubleM{arofdoubleM{9.0, 5.0}, arofdoubleM{7.0, 4.0}, arofdoubleM{1.0, 1.5}};
}

TEST(TDDataWeights, WeightsStayOnTheirValuesPastAReceiverWithoutDc) {
  ResForwardInversTD td(1);
  FillThreeReceivers(td);
  ASSERT_EQ(td.DataCount, 9);
  td.FillDataCoefficients();
  td.BuildDataWeights0();
  const double expected[9] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.5, 0.5, 0.5};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(td.DataWeights0[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(td.DataWeights[8], 0.5);
  // Coefficients: DC 1e-12 with norm 1, channels the percent coefficient as a fraction
  // relative to |DC|; the setting itself is left as given.
  EXPECT_DOUBLE_EQ(td.DataLogCoeffs[0], 1e-12);
  EXPECT_DOUBLE_EQ(td.DataNorms[0], 1.0);
  EXPECT_DOUBLE_EQ(td.DataLogCoeffs[1], 0.1);
  EXPECT_DOUBLE_EQ(td.DataNorms[1], 100.0);
  EXPECT_DOUBLE_EQ(td.DataNorms[7], 50.0);
  EXPECT_DOUBLE_EQ(td.DataLogCoeff, 10.0);
}

// Without the DC values each window weighs as a reading (as the engine weighs them);
// divided by the number of windows the decays weighed 1 / times^2 in the data term.
TEST(TDDataWeights, WindowsFittedAloneWeighAsReadings) {
  ResForwardInversTD td(1);
  td.InvertResistivity = false;
  FillThreeReceivers(td);
  td.InvertResistivity = false;
  td.PrepareForwardStorage();
  ASSERT_EQ(td.DataCount, 6);
  td.FillDataCoefficients();
  td.BuildDataWeights0();
  const double expected[6] = {1.0, 1.0, 0.0, 0.0, 0.5, 0.5};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(td.DataWeights0[i], expected[i]) << i;
}

// The misfit the run shows: the mean relative misfit of the values with a weight, the
// receiver without a DC value left out, a value of the other sign counted half.
TEST(TDDataWeights, TheFitMisfitIsTheMeanRelativeMisfitOfTheWeightedValues) {
  ResForwardInversTD td(1);
  FillThreeReceivers(td);
  EXPECT_EQ(td.FitMisfit(), NoValue);  // no weights yet
  td.FillDataCoefficients();
  td.BuildDataWeights0();
  // DC 100 / 90, windows 10 / 9 and 5 / 5; DC 50 / 40, windows 2 / 1 and 1 / 1.5.
  EXPECT_NEAR(td.FitMisfit(), (0.1 + 0.1 + 0.0 + 0.2 + 0.5 + 0.5 / 1.5) / 6 * 100.0, 1e-12);
  td.Data[0].ChannelCalc[2][1] = -1.5;
  EXPECT_NEAR(td.FitMisfit(), (0.1 + 0.1 + 0.0 + 0.2 + 0.5 + 2.5 / 1.5 / 2) / 6 * 100.0, 1e-12);
}

TEST(TDDataWeights, WeightedResidualAndDataTerm) {
  ResForwardInversTD td(1);
  FillThreeReceivers(td);
  td.FillDataCoefficients();
  td.BuildDataWeights0();
  const double d = td.DataObjective();
  const double r1 = DataTransform(10.0, 100.0, 0.1, 1.0) - DataTransform(9.0, 100.0, 0.1, 1.0);
  EXPECT_NEAR(td.WeightedResidual[1], r1, 1e-15);
  const double r8 = (DataTransform(1.0, 50.0, 0.1, 1.0) - DataTransform(1.5, 50.0, 0.1, 1.0)) * 0.5;
  EXPECT_NEAR(td.WeightedResidual[8], r8, 1e-15);
  EXPECT_EQ(td.WeightedResidual[4], 0.0);
  double sum = 0.0;
  for (int i = 0; i < 9; ++i) sum += td.WeightedResidual[i] * td.WeightedResidual[i];
  EXPECT_NEAR(d, sum / 9.0, 1e-18);
  EXPECT_EQ(td.DataMisfit, d);
  // Reweighting never raises a weight.
  td.ReweightData();
  for (int i = 0; i < 9; ++i) EXPECT_LE(td.DataWeights[i], td.DataWeights0[i]) << i;
}

TEST(TDDataWeights, ZeroDcValueGivesWeightZeroNotNaN) {
  ResForwardInversTD td(1);
  FillThreeReceivers(td, 0.0);
  td.FillDataCoefficients();
  td.BuildDataWeights0();
  EXPECT_EQ(td.DataNorms[7], 0.0);
  EXPECT_EQ(td.DataWeights0[7], 0.0);
  EXPECT_TRUE(std::isfinite(td.DataObjective()));
  EXPECT_EQ(td.WeightedResidual[7], 0.0);
}

TEST(TDDataWeights, DiffFactorsFromTheTimes) {
  ResForwardInversTD td(1);
  td.Times = arofdoubleM{1.0, 3.0, 3.0, 7.0};
  td.BuildDiffFactors();
  EXPECT_DOUBLE_EQ(td.TDDiffFactors[0], 1.0);
  EXPECT_EQ(td.TDDiffFactors[1], 0.0);  // equal times: no factor, not a division by zero
  EXPECT_DOUBLE_EQ(td.TDDiffFactors[2], 10.0 / 8.0);
  EXPECT_EQ(td.TDDiffFactors[3], 0.0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TDDataWeights, SmoothingRangeFromTheRowNormsOrAMessage) {
  ResForwardInversTD td(1);
  td.ParamCells.SetLength(3);
  td.TDRowVectors.SetLength(3);
  const float rows[3][2] = {{0.0f, 0.0f}, {1.0f, 2.0f}, {3.0f, 0.0f}};
  for (int k = 0; k < 3; ++k) {
    td.TDRowVectors[k] = std::make_shared<TSSEVector>(2);
    td.TDRowVectors[k]->Clear();
    for (int i = 0; i < 2; ++i) td.TDRowVectors[k]->SetValue(i, rows[k][i]);
  }
  double lo = 0, hi = 0;
  ASSERT_TRUE(td.InitialSmoothingRange(lo, hi));
  EXPECT_NEAR(lo, 0.05, 1e-7);
  EXPECT_NEAR(hi, 90.0, 1e-5);

  for (int k = 0; k < 3; ++k) td.TDRowVectors[k]->Clear();
  platform::ScriptedMessages messages;
  {
    platform::ScopedMessageHandler scoped(messages);
    EXPECT_FALSE(td.InitialSmoothingRange(lo, hi));
  }
  EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
}  // namespace qv
