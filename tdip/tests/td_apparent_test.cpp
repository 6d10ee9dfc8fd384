#include <gtest/gtest.h>

#include <cmath>

#include "numeric/array_helpers.h"
#include "tdip/td_apparent.h"
#include "tdip/tests/td_forward_fixture.h"

// The one-dimensional Cole-Cole fit, the apparent parameters of the receivers and the
// five-point smoothing of the deconvolved sections.
namespace qv {
namespace {

// The filter of seven windows from 10 ms to 1 s.
void Filter(ResForwardInversTD& td) {
  td.Times = arofdoubleM{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0};
  td.FilterFreqCount = 20;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  ASSERT_TRUE(td.BuildTDTimeFilter());
}

// The decay of a Cole-Cole model through the filter, in parts of its DC level as the
// forward calculation takes it (Re rho at the lowest filter frequency).
arofdoubleM Decay(const ResForwardInversTD& td, double m, double tau, double c) {
  arofdoubleM d(td.TimeFilter.Length(), 0.0);
  const double dc = ColeColeTestResistivity(td.Omegas[0], c, tau, m, 1.0).re;
  for (int k = 0; k < d.Length(); ++k) {
    for (int j = 0; j < td.Omegas.Length(); ++j)
      d[k] += td.TimeFilter[k][j] * ColeColeTestResistivity(td.Omegas[j], c, tau, m, 1.0).im;
    d[k] /= dc;
  }
  return d;
}

TEST(FitColeColeDecay, ANoiselessDecayGivesItsThreeParametersBack) {
  ResForwardInversTD td(1);
  Filter(td);
  ColeColeBlock block{1.0, 0.1, 1.0, 0.9};
  ASSERT_TRUE(FitColeColeDecay(td, Decay(td, 0.3, 0.05, 0.5), true, block));
  EXPECT_NEAR(block[1], 0.3, 0.02 * 0.3);
  EXPECT_NEAR(block[2], 0.05, 0.02 * 0.05);
  EXPECT_NEAR(block[3], 0.5, 0.02 * 0.5);
}

TEST(FitColeColeDecay, OneValidValueAdjustsTheAmplitudeAlone) {
  ResForwardInversTD td(1);
  Filter(td);
  const arofdoubleM full = Decay(td, 0.2, 0.05, 0.5);
  arofdoubleM one(full.Length(), NoValue);
  one[2] = full[2];
  ColeColeBlock block{1.0, 0.05, 1.0, 0.9};
  ASSERT_TRUE(FitColeColeDecay(td, one, true, block));
  EXPECT_EQ(block[2], 0.01);  // the start values of the apparent fit
  EXPECT_EQ(block[3], 0.5);
  // The response is linear in m: the fitted amplitude reproduces the one value.
  const arofdoubleM fitted = Decay(td, block[1], block[2], block[3]);
  EXPECT_NEAR(fitted[2], one[2], 1e-3 * std::fabs(one[2]));

  ColeColeBlock untouched{1.0, 0.05, 1.0, 0.9};
  EXPECT_FALSE(FitColeColeDecay(td, arofdoubleM(full.Length(), NoValue), true, untouched));
  EXPECT_EQ(untouched[2], 1.0);
}

TEST(FitColeColeDecay, WeightsOfMissingSwitchedOffAndMinoritySignValues) {
  ResForwardInversTD td(1);
  TDEngineSettings engine;
  engine.ChannelExcluded = arofboolM{false, false, false, false, true};  // channel 4 = value 3
  td.ApplyEngineSettings(engine);
  const arofdoubleM w = ColeColeFitWeights(td, arofdoubleM{-0.5, 1.0, NoValue, 0.2, -0.1});
  EXPECT_EQ(w[0], 0.1);
  EXPECT_EQ(w[1], 1.0);
  EXPECT_EQ(w[2], 0.0);
  EXPECT_EQ(w[3], 0.0);
  EXPECT_EQ(w[4], 0.1);
}

TEST(CalcApparentParameters, EveryReceiverGetsItsFitOrNoValues) {
  ResForwardInversTD td(1);
  Filter(td);
  const arofdoubleM decay = Decay(td, 0.3, 0.05, 0.5);
  td.Data = td::Asource(1);
  td::source& s = td.Data[0];
  s.Receivers = DynArray<td::grpar>(2);
  s.DCObs = arofdoubleM{2.0, 0.0};  // the second has no DC value to normalise by
  s.ChannelObs = ararofdoubleM(2);
  for (int j = 0; j < 2; ++j) {
    s.ChannelObs[j] = arofdoubleM(decay.Length());
    for (int k = 0; k < decay.Length(); ++k) s.ChannelObs[j][k] = decay[k] * 2.0;
  }
  Asource main(1);
  main[0].receivers = DynArray<grpar>(2);
  ASSERT_TRUE(CalcApparentParameters(td, main));
  const arofdoubleM& a = s.Receivers[0].ApparentParams;
  ASSERT_EQ(a.Length(), 4);
  EXPECT_NEAR(a[1], 30.0, 0.6);  // percent
  EXPECT_NEAR(a[2], 0.05, 0.001);
  for (double v : s.Receivers[1].ApparentParams) EXPECT_EQ(v, NoValue);

  // Computed once: a second call keeps what the first found.
  s.Receivers[0].ApparentParams[1] = 12.0;
  ASSERT_TRUE(CalcApparentParameters(td, main));
  EXPECT_EQ(s.Receivers[0].ApparentParams[1], 12.0);
}

// The forward calculation of a homogeneous Cole-Cole half-space read back as observed
// data: the apparent parameters of every receiver are the half-space's own. (A fit that
// took the decays in parts of rho0 instead of the forward's DC level gave m 42.45 %.)
TEST(CalcApparentParameters, AHomogeneousHalfSpaceReturnsItsOwnParameters) {
  const std::vector<tdtest::Quadrupole> arrays = {{0, 6, 2, 4}, {3, 12, 6, 9}, {2, 4, 10, 12}};
  const double model[4] = {100.0, 0.4, 1.0, 0.25};
  ResForwardInversTD td(1);
  tdtest::BuildFlatMesh(td);
  tdtest::SetModel(td, model);
  td.Times = arofdoubleM{0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0};
  Asource sources;
  tdtest::SetSurvey(td, arrays, td.Times.Length(), sources);
  td.MainSources = &sources;
  ASSERT_TRUE(td.BuildTDTimeFilter());  // the default range and count
  ASSERT_TRUE(td.CalcForward(true));
  const complex low = ColeColeTestResistivity(td.Omegas[0], 0.25, 1.0, 0.4, 1.0);
  EXPECT_NEAR(low.re, 0.942, 0.001);  // the forward's DC level is 5.8 % below rho0
  for (td::source& s : td.Data) {
    s.DCObs = s.DCCalc.Clone();
    s.ChannelObs = CopyDoubleMatrix(s.ChannelCalc);
    s.Receivers[0].ApparentParams = arofdoubleM();
  }
  ASSERT_TRUE(CalcApparentParameters(td, sources));
  for (const td::source& s : td.Data) {
    const arofdoubleM& a = s.Receivers[0].ApparentParams;
    ASSERT_EQ(a.Length(), 4);
    EXPECT_NEAR(a[1], 40.0, 0.005 * 40.0);  // percent
    EXPECT_NEAR(a[2], 1.0, 0.005 * 1.0);
    EXPECT_NEAR(a[3], 0.25, 0.005 * 0.25);
  }
}

TEST(SmoothGrid5, EdgeCellsCountThemselvesTwice) {
  const ararofdoubleM a{arofdoubleM{0, 0, 0}, arofdoubleM{0, 9, 0}, arofdoubleM{0, 0, 0}};
  const ararofdoubleM s = SmoothGrid5(a);
  EXPECT_DOUBLE_EQ(s[1][1], 1.8);
  for (auto [c, r] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 2}}) EXPECT_DOUBLE_EQ(s[c][r], 1.8);
  for (auto [c, r] : {std::pair{0, 0}, {0, 2}, {2, 0}, {2, 2}}) EXPECT_EQ(s[c][r], 0.0);
  EXPECT_EQ(a[1][1], 9.0);
  // A corner of a grid of ones stays 1 (itself three times and two neighbours).
  EXPECT_DOUBLE_EQ(SmoothGrid5(ararofdoubleM{arofdoubleM{1, 1}, arofdoubleM{1, 1}})[0][0], 1.0);
}

TEST(DeconvolveTDSections, AUniformCubeGivesOneSetOfParametersNearItsModel) {
  ResForwardInversTD td(1);
  Filter(td);
  td.ParamLimits[1] = {0.0, 50.0};
  td.StartValues = {NoValue, 10.0, 0.02, 0.5};
  // Four groups of one cell each on a 2 x 2 grid.
  td.ParamCells = arPoints(4);
  for (int g = 0; g < 4; ++g) td.ParamCells[g] = Points{IntPoint{g / 2, g % 2}};
  td.ParamGroup = arofintM{0, 1, 2, 3};
  const arofdoubleM decay = Decay(td, 0.3, 0.05, 0.5);
  DynArray<ararofdoubleM> cube(decay.Length());
  for (int t = 0; t < cube.Length(); ++t)
    cube[t] = ararofdoubleM{arofdoubleM(2, 100.0 * decay[t]), arofdoubleM(2, 100.0 * decay[t])};
  ararofdoubleM m, tau, c;
  ASSERT_TRUE(DeconvolveTDSections(td, cube, m, tau, c));
  // The decays are smoothed by a polynomial in ln t before the fit, which bends this
  // one a little: the parameters come back near the model's, the same in every cell.
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 2; ++row) {
      EXPECT_NEAR(m[col][row], 30.0, 0.15 * 30.0);
      EXPECT_NEAR(tau[col][row], 0.05, 0.5 * 0.05);
      EXPECT_NEAR(c[col][row], 0.5, 0.1);
      EXPECT_DOUBLE_EQ(m[col][row], m[0][0]);
      EXPECT_DOUBLE_EQ(tau[col][row], tau[0][0]);
    }
}

}  // namespace
}  // namespace qv
