#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/data_weights.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;

struct Datum {
  double weight = 1.0;
  double appObs = 100.0;
  double resObs = 1.0;
  bool active = true;
  double geomFactor = 50.0;
  double appObsAlt = 5.0;
  double resObsAlt = 1.05;
};

source Record(const std::vector<Datum>& data) {
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  for (const Datum& d : data) {
    s.mIndex.Append(2);
    s.nIndex.Append(3);
    s.weight.Append(d.weight);
    s.appObs.Append(d.appObs);
    s.resObs.Append(d.resObs);
    s.appObsAlt.Append(d.appObsAlt);
    s.resObsAlt.Append(d.resObsAlt);
    grpar g;
    g.activeRes = d.active;
    g.geomFactor = d.geomFactor;
    s.receivers.Append(g);
  }
  return s;
}

std::vector<float> Factors(const ResForwardInvers& calc) {
  std::vector<float> out;
  for (int a = 0; a < calc.DataFactors->Length(); ++a) out.push_back(calc.DataFactors->GetValue(a));
  return out;
}

TEST(DataWeights, MainRowsWeightsAndFactors) {
  struct Case {
    const char* what;
    Datum datum;
    bool visible;
    double weight;  // resistivity mode; IP mode takes 0.3 of it
    float factor;
  };
  const std::vector<Case> cases = {
      {"used datum", {.weight = 2.0}, true, 2.0, 1.0f},
      {"no geometric factor: damped",
       {.weight = 2.0, .geomFactor = UnsetReceiverSlot},
       true,
       2.0,
       0.01f},
      {"nearly the unset mark", {.geomFactor = UnsetReceiverSlot + 5e-5}, true, 1.0, 0.01f},
      {"inactive, and without a factor",
       {.active = false, .geomFactor = UnsetReceiverSlot},
       true,
       0.0,
       0.01f},
      {"observed apparent value missing", {.appObs = NoValue}, true, 0.0, 1.0f},
      {"observed resistance missing", {.resObs = NoValue}, true, 0.0, 1.0f},
      {"hidden by \"Invert only visible data\"", {}, false, 0.0, 1.0f},
  };
  for (int ipMode : {0, 1}) {
    InversionCalc f;
    std::vector<Datum> data;
    for (const Case& tc : cases) {
      data.push_back(tc.datum);
      f.host.hidden.Append(tc.visible);
    }
    f.calc.data.Append(Record(data));
    f.calc.ipMode = ipMode;
    f.calc.dataRowCount = static_cast<int>(cases.size());
    ASSERT_TRUE(f.calc.BuildDataWeights());
    const std::vector<float> factors = Factors(f.calc);
    for (std::size_t a = 0; a < cases.size(); ++a) {
      const double expected = cases[a].weight * (ipMode == 1 ? 0.3 : 1.0);
      EXPECT_DOUBLE_EQ(f.calc.baseWeights[static_cast<int>(a)], expected) << cases[a].what;
      EXPECT_EQ(factors[a], cases[a].factor) << cases[a].what;
      EXPECT_EQ(f.calc.DatumKind[static_cast<int>(a)], MainDatum);
    }
    EXPECT_TRUE(SameValues(f.calc.initialWeights, f.calc.baseWeights));
    EXPECT_TRUE(SameValues(f.calc.currentWeights, f.calc.baseWeights));
    EXPECT_FALSE(f.calc.currentWeights.SharesWith(f.calc.initialWeights));
  }
}

TEST(DataWeights, SecondMethodRowsBalancedAgainstTheMainData) {
  struct Case {
    const char* what;
    int partner;
    int mainRows, partnerRows;
    double expected;  // weight of a partner row
  };
  // Gravity weight 3, magnetic weight 4 (taken at a tenth).
  const std::vector<Case> cases = {
      {"400 main, 100 gravity rows: factor 2", 1, 400, 100, 3.0 * 2.0},
      {"3 gravity rows are not rescaled", 1, 400, 3, 3.0},
      {"4 gravity rows are", 1, 400, 4, 3.0 * 10.0},
      {"magnetics at a tenth", 2, 25, 100, 0.4 * 0.5},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    CalcSettings s;
    s.GravityDataWeight = 3.0;
    s.MagneticDataWeight = 4.0;
    f.Apply(s);
    f.calc.data.Append(Record(std::vector<Datum>(static_cast<std::size_t>(tc.mainRows))));
    f.calc.crossGradientJoint = true;
    f.calc.jointTerms.ChoosePartner(static_cast<PartnerKind>(tc.partner));
    f.host.partnerCount = tc.partnerRows;
    f.calc.dataRowCount = tc.mainRows + tc.partnerRows;
    ASSERT_TRUE(f.calc.BuildDataWeights()) << tc.what;
    EXPECT_EQ(f.calc.baseWeights[0], 1.0) << tc.what;
    EXPECT_DOUBLE_EQ(f.calc.baseWeights[tc.mainRows], tc.expected) << tc.what;
    EXPECT_EQ(f.calc.DatumKind[tc.mainRows], PartnerDatum) << tc.what;
  }
}

TEST(DataWeights, IPAndSeismicPartnerRows) {
  InversionCalc f;
  CalcSettings s;
  s.SeismicDataWeight = 2.0;
  f.Apply(s);
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::IP);
  f.calc.data.Append(Record({{.weight = 2.0},
                             {.geomFactor = UnsetReceiverSlot},
                             {.appObsAlt = NoValue},
                             {.active = false},
                             {.resObsAlt = NoValue}}));
  f.calc.dataRowCount = 10;
  ASSERT_TRUE(f.calc.BuildDataWeights());
  // Five partner rows as many as the main rows: the balance is 1.
  EXPECT_TRUE(SameValues(f.calc.baseWeights, arofdoubleM{2, 1, 1, 0, 1, 0.6, 0.3, 0, 0, 0}));
  EXPECT_EQ(Factors(f.calc)[6], 0.01f);  // the factor rule holds for the partner rows too

  // Seismic: a pick at the shot or without a time keeps its row at weight 0.
  f.calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  f.calc.jointRows.seismicPickUsable =
      arofboolM{true, false, true, true, true, true, true, true, true, true,
                true, true,  true, true, true, true, true, true, true, true};
  f.calc.dataRowCount = 25;
  ASSERT_TRUE(f.calc.BuildDataWeights());
  EXPECT_DOUBLE_EQ(f.calc.baseWeights[5], 2.0 * std::sqrt(5.0 / 20.0));
  EXPECT_EQ(f.calc.baseWeights[6], 0.0);
}

// The TDEM stations number the second lists before the first ones; every row sits at
// its datum index, the place its Jacobian row and residual take too.
TEST(DataWeights, TDEMRowsAtTheirDatumIndex) {
  for (bool tem3 : {false, true}) {
    InversionCalc f;
    CalcSettings s;
    s.TDEMDataWeight = 5.0;
    s.Invertvisible1 = true;
    f.Apply(s);
    f.calc.tdemJoint = true;
    JointDataRows& rows = f.calc.jointRows;
    TEMStationRows a, b;
    a.secondList = ararofintM{arofintM{0, 1}};
    b.secondList = ararofintM{arofintM{-1, 2}};
    a.firstList = ararofintM{tem3 ? arofintM{-1, -1, -1} : arofintM{3, -1, 4}};
    b.firstList = ararofintM{arofintM{tem3 ? -1 : 5}};
    rows.temStations = DynArray<TEMStationRows>{a, b};
    rows.TEM3Data = tem3;
    rows.temWindowVisible = true;
    rows.temHiddenCurves = arofboolM{false, true};  // the curve of time 1 is hidden
    f.calc.dataRowCount = tem3 ? 3 : 6;
    ASSERT_TRUE(f.calc.BuildDataWeights());
    if (tem3) {
      // Only the second lists, with the hidden curve's rows at weight 0.
      EXPECT_TRUE(SameValues(f.calc.baseWeights, arofdoubleM{5, 0, 0}));
      EXPECT_TRUE(SameValues(f.calc.DatumKind, arofintM{2, 2, 2}));
    } else {
      // Nothing hidden without TEM3Data; the second lists' rows come first, as numbered.
      EXPECT_TRUE(SameValues(f.calc.baseWeights, arofdoubleM(6, 5.0)));
      EXPECT_TRUE(SameValues(f.calc.DatumKind, arofintM{3, 3, 3, 2, 2, 2}));
    }
  }
}

TEST(DataWeights, TDEMNumberingWithGapsIsRefused) {
  for (const arofintM& second : {arofintM{0, 0}, arofintM{0, 2}, arofintM{-2, 1}}) {
    InversionCalc f;
    f.calc.tdemJoint = true;
    TEMStationRows a;
    a.secondList = ararofintM{second};
    f.calc.jointRows.temStations = DynArray<TEMStationRows>{a};
    f.calc.dataRowCount = 2;
    EXPECT_FALSE(f.calc.BuildDataWeights());
    ASSERT_EQ(f.messages.Messages().size(), 1u);
    EXPECT_NE(f.messages.Messages()[0].find("TDEM data are not numbered"), std::string::npos);
    EXPECT_TRUE(f.calc.baseWeights.IsEmpty());
  }
}

TEST(DataWeights, MTRowsInSixBlocks) {
  for (bool eff : {false, true}) {
    InversionCalc f;
    CalcSettings s;
    s.MTJoint = true;
    s.MTWeight = 2.0;
    s.MTResistivityWeight = 0.5;
    s.MTEffInversion = eff;
    f.Apply(s);
    MTStationRows st;
    st.frequencyCount[0] = 3;
    st.frequencyCount[1] = 2;  // the current mode's list: two frequencies
    st.resistivityIndex[1] = arofintM{0, 1};
    st.resistivityIndex[0] = arofintM{2, -1, 9};  // frequency 2 lies beyond mode 1's list
    st.phaseIndex[1] = arofintM{3, -1};
    st.phaseIndex[0] = arofintM{4, 5};
    st.tipperRealIndex = arofintM{6, 7};
    st.tipperImagIndex = arofintM{-1, 8};
    st.resistivityWeight[0] = 1.0;
    st.resistivityWeight[1] = 3.0;
    st.phaseWeight[0] = 0.5;
    st.phaseWeight[1] = 1.5;
    st.tipperWeight = arofdoubleM{NoValue, 0.25};
    f.calc.jointRows.mtStations = DynArray<MTStationRows>{st};
    f.calc.jointRows.mtMode = 1;
    f.calc.dataRowCount = 9;
    ASSERT_TRUE(f.calc.BuildDataWeights());
    EXPECT_EQ(f.calc.MagnetotelluricTerm()->OtherMode(), 0);
    const double rho = eff ? 2.0 : 3.0, phase = eff ? 1.0 : 1.5;
    EXPECT_TRUE(SameValues(f.calc.baseWeights,
                           arofdoubleM{rho, rho, 1.0, phase * 2, 0.5 * 2, 0.5 * 2, 2.0, 0.5, 0.5}));
    EXPECT_TRUE(SameValues(f.calc.DatumKind, arofintM{4, 4, 4, 5, 5, 5, 6, 6, 6}));
  }
}

TEST(DataWeights, RowsThatDoNotAddUpToTheSystemAreRefused) {
  InversionCalc f;
  f.calc.data.Append(Record(std::vector<Datum>(4)));
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::Gravity);
  f.host.partnerCount = 6;
  f.calc.dataRowCount = 4;  // sized without the gravity rows
  EXPECT_FALSE(f.calc.BuildDataWeights());
  EXPECT_EQ(f.messages.Messages().size(), 1u);
  EXPECT_TRUE(f.calc.baseWeights.IsEmpty());
}

}  // namespace
}  // namespace qv
