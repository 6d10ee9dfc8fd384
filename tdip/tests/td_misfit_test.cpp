#include <gtest/gtest.h>

#include <cmath>

#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

namespace qv {
namespace {

// One record of two receivers with two channels each.
void FillTwoReceivers(ResForwardInversTD& td) {
  td::source s;
  s.DCObs = arofdoubleM{100.0, NoValue};
  s.DCCalc = arofdoubleM{90.0, 50.0};
  s.Weights = arofdoubleM{1.0, 1.0};
  s.ChannelObs = ararofdoubleM{arofdoubleM{10.0, 5.0}, arofdoubleM{NoValue, 4.0}};
  s.ChannelCalc = ararofdoubleM{arofdoubleM{8.0, 5.0}, arofdoubleM{3.0, 2.0}};
  td.Data = td::Asource{s};
  TDWindowSettings w;
  w.ChannelKinds = arofintM{2, 2};
  td.ApplyWindowSettings(w);
}

TEST(TDMisfit, DcChannelAndIpFigures) {
  ResForwardInversTD td(1);
  FillTwoReceivers(td);
  ResForwardInversTD::MisfitOptions o;
  o.IPUnitFactor = 1.0;
  // The missing DC value counts with weight 0.
  EXPECT_NEAR(td.CalcMisfit(o), 10.0 / 100.0 / 2.0 * 100.0, 1e-12);
  EXPECT_NEAR(td.MisfitChannel, 2.0, 1e-12);  // |10 - 8| / 100 x 100, one receiver
  // Three values: 2, 0, and one without a DC normaliser (weight 0).
  EXPECT_NEAR(td.MisfitIP, 2.0 / 3.0, 1e-12);
  o.MisfitInPercents = true;
  td.CalcMisfit(o);
  EXPECT_NEAR(td.MisfitChannel, 20.0, 1e-12);
  EXPECT_NEAR(td.MisfitIP, (0.2 + 0.0 + 0.5) / 3.0 * 100.0, 1e-12);
  EXPECT_EQ(td.MisfitText, "5/20/23.33");
}

TEST(TDMisfit, NoReceiversOrZeroNormalisersDivideByNothing) {
  ResForwardInversTD td(1);
  ResForwardInversTD::MisfitOptions o;
  EXPECT_EQ(td.CalcMisfit(o), NoValue);
  EXPECT_EQ(td.MisfitText, "*/*/*");

  FillTwoReceivers(td);
  td.Data[0].DCObs[0] = 0.0;
  td.CalcMisfit(o);
  EXPECT_TRUE(std::isfinite(td.MisfitDC));
  EXPECT_TRUE(std::isfinite(td.MisfitChannel));
  EXPECT_TRUE(std::isfinite(td.MisfitIP));
  // A selected channel no receiver has.
  o.SelChannel = 7;
  td.CalcMisfit(o);
  EXPECT_EQ(td.MisfitChannel, NoValue);
}

TEST(TDDataValues, ValuesInTheFormOfEachDataKind) {
  ResForwardInversTD td(1);
  td::source s;
  s.ChannelObs = ararofdoubleM{arofdoubleM{8.0, 6.0, 3.0, 0.0}};
  s.ChannelCalc = ararofdoubleM{arofdoubleM{4.0, 3.0, 1.0, 1.0}};
  // Channel 1 against 0 (adjacent), 3 against 1, first reference 0; channel 2 refers to
  // a channel that does not exist.
  s.RefChannel = ararofintM{arofintM{0, 0, 9, 1}};
  td.Data = td::Asource{s};
  td.Times = arofdoubleM{1.0, 2.0, 4.0, 6.0};
  td.TDDiffFactors = arofdoubleM{0.0, 1.5, 1.0, 1.0};
  struct Case {
    int kind, channel;
    double observed, calculated;
  } cases[] = {
      {0, 1, 6.0, 3.0},
      {1, 2, 3.0, 1.0},
      {2, 1, (6.0 - 8.0) * 1.5, (3.0 - 4.0) * 1.5},
      {2, 3, (0.0 - 6.0) * 8.0 / 8.0, (1.0 - 3.0) * 8.0 / 8.0},
      {2, 2, 0.0, 0.0},
      {3, 2, 3.0 / 8.0, 1.0 / 4.0},
      {4, 1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    td.DataKind = c.kind;
    EXPECT_DOUBLE_EQ(td.ObservedValue(0, 0, c.channel), c.observed) << c.kind << c.channel;
    EXPECT_DOUBLE_EQ(td.CalculatedValue(0, 0, c.channel), c.calculated) << c.kind;
  }
  // A zero reference value gives 0, not a division by zero; indexes out of range 0.
  td.DataKind = 3;
  td.Data[0].ChannelObs[0][0] = 0.0;
  EXPECT_EQ(td.ObservedValue(0, 0, 2), 0.0);
  EXPECT_EQ(td.ObservedValue(1, 0, 0), 0.0);
  EXPECT_EQ(td.ObservedValue(0, 3, 0), 0.0);
  EXPECT_EQ(td.ObservedValue(0, 0, -1), 0.0);
}

TEST(TDDataValues, LogCoefficientOfTheObservedDecays) {
  ResForwardInversTD td(1);
  td::source s;
  s.DCObs = arofdoubleM{10.0, 0.0};
  s.ChannelObs = ararofdoubleM{arofdoubleM{4.0, 2.0, 1.0, 0.4}, arofdoubleM{9.0, 1.0, 1e-3, 7.0}};
  s.DataIndex = ararofintM{arofintM{0, 1, 2, -1}, arofintM{3, 4, 5, 6}};
  td.Data = td::Asource{s};
  td.DataKind = 0;
  const double plain = EstimateLogCoeffOf({{4.0, 2.0, 1.0}, {9.0, 1.0, 1e-3, 7.0}});
  EXPECT_DOUBLE_EQ(td.EstimateDataLogCoeff(), plain);
  // Relative to the DC value; the receiver whose DC value is 0 is left out.
  td.DataKind = 1;
  EXPECT_DOUBLE_EQ(td.EstimateDataLogCoeff(), EstimateLogCoeffOf({{0.4, 0.2, 0.1}}));
}

}  // namespace
}  // namespace qv
