/*
 * Pins the state of a newly built object and the way its events are passed on. The first test only
 * reads fields after construction, so a changed default shows up here. The second calls each Do
 * method with and without a handler and counts what arrives.
 */
#include <gtest/gtest.h>

#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

TEST(TDObject, NewObjectHasTheDefaultsOfAFreshInversion) {
  ResForwardInversTD td(1);
  EXPECT_FALSE(td.InvertParam[KindResistivity]);
  EXPECT_TRUE(td.InvertParam[KindChargeability]);
  EXPECT_TRUE(td.InvertParam[KindTau]);
  EXPECT_FALSE(td.InvertParam[KindExponent]);
  EXPECT_EQ(td.DataKind, 1);
  EXPECT_TRUE(td.InvertIP);
  EXPECT_FALSE(td.InvertResistivity);
  EXPECT_EQ(td.MaxIterations, 5);
  EXPECT_EQ(td.ReferenceKind, 1);
  EXPECT_TRUE(td.RobustDataWeights);
  EXPECT_FALSE(td.StopRequest);
  EXPECT_FALSE(td.Inverting);
  EXPECT_DOUBLE_EQ(td.TargetRMS, 0.01);
  EXPECT_DOUBLE_EQ(td.DampingFactor, 0.01);
  EXPECT_EQ(td.DataLogCoeff, NoValue);
  EXPECT_DOUBLE_EQ(td.FilterFreqLow, 0.001);
  EXPECT_DOUBLE_EQ(td.FilterFreqHigh, 1000.0);
  EXPECT_EQ(td.FilterFreqCount, 15);
  EXPECT_FALSE(td.TDSingleCharge);
  EXPECT_TRUE(td.TDLinearParams);

  // Lower and upper limit by kind index: resistivity, chargeability, tau, exponent. The
  // chargeability limits are in percent, so 30 bounds the grid value at 0.3.
  const double limits[4][2] = {{0.1, 10000.0}, {0.0, 30.0}, {0.0001, 20.0}, {0.05, 0.95}};
  const double starts[4] = {NoValue, 0.01, 1.0, 0.9};
  for (int k = 0; k < kColeColeKinds; ++k) {
    EXPECT_DOUBLE_EQ(td.ParamLimits[k].Lower, limits[k][0]) << k;
    EXPECT_DOUBLE_EQ(td.ParamLimits[k].Upper, limits[k][1]) << k;
    // Compared exactly, since the first entry is the NoValue mark and not a computed number.
    EXPECT_EQ(td.StartValues[k], starts[k]) << k;
    EXPECT_DOUBLE_EQ(td.ParamSmoothWeights[k], 1.0) << k;
  }
  EXPECT_EQ(td.DataCount, 0);
  EXPECT_EQ(td.ParamCount, 0);
  EXPECT_TRUE(td.ResGrid.IsEmpty());
}

TEST(TDObject, EventsReachTheirHandlersWithTheObjectAndUnsetOnesAreSkipped) {
  ResForwardInversTD td(1);
  td.DoAfterCalcStep();  // nothing bound: no effect, no failure
  td.DoAfterCalc();
  td.DoRefreshModel();

  int steps = 0, ends = 0, refreshes = 0;
  // Adds 1 only if the handler receives this very object; a copy would leave the count at 0.
  td.OnAfterCalcStep = [&](ResForwardInversTD& s) { steps += &s == &td; };
  td.OnAfterCalc = [&](ResForwardInversTD& s) { ends += &s == &td; };
  td.DoAfterCalcStep();
  td.DoAfterCalcStep();
  td.DoAfterCalc();
  td.DoRefreshModel();  // still unbound
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(ends, 1);
  td.OnRefreshModel = [&](ResForwardInversTD& s) { refreshes += &s == &td; };
  td.DoRefreshModel();
  // The count is 1 and not 2: the call made before binding is dropped, not kept for a later
  // handler.
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace qv
