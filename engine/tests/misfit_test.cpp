#include <gtest/gtest.h>

#include <vector>

#include "engine/res_forward_invers.h"

namespace qv {
namespace {

// One receiver's values, as the misfits read them.
struct Datum {
  double resObs = 1.0;
  double dvCalc = 1.0;
  double appObs = 100.0;
  double appCalc = 100.0;
  double weight = 1.0;
  bool activeRes = true;
  bool activeIP = true;
};

// A record with the given data; electrodes A = 0, B = 1 (or none), M = 2 + 2j,
// N = 3 + 2j (or none).
source Record(const std::vector<Datum>& data, bool withB = true, bool withN = true) {
  source s;
  s.aIndex = 0;
  s.bIndex = withB ? 1 : NoElectrode;
  const int count = static_cast<int>(data.size());
  for (int j = 0; j < count; ++j) {
    const Datum& d = data[j];
    s.mIndex.Append(2 + 2 * j);
    s.nIndex.Append(withN ? 3 + 2 * j : NoElectrode);
    s.resObs.Append(d.resObs);
    s.dvCalc.Append(d.dvCalc);
    s.appObs.Append(d.appObs);
    s.appCalc.Append(d.appCalc);
    s.weight.Append(d.weight);
    grpar g;
    g.activeRes = d.activeRes;
    g.activeIP = d.activeIP;
    s.receivers.Append(g);
  }
  return s;
}

struct MisfitCalc {
  ResForwardInvers calc{1};
  explicit MisfitCalc(std::vector<source> records, int paramMode = 0, bool percent = false,
                      double ipUnit = 1.0, int electrodes = 8) {
    CalcSettings s;
    s.ParamMode = paramMode;
    s.Fittinginpercents1 = percent;
    s.IPUnitFactor = ipUnit;
    calc.ApplySettings(s);
    for (const source& r : records) calc.data.Append(r);
    calc.electrodes.SetLength(electrodes);
  }
};

TEST(Misfit, DatumMisfitRules) {
  struct Case {
    const char* what;
    Datum datum;
    int paramMode;
    bool percentFlag;  // "Misfit in percents"
    bool fitResistance;
    double expected;
  };
  const std::vector<Case> cases = {
      {"apparent resistivity, relative",
       {.appObs = 100, .appCalc = 110},
       0,
       false,
       false,
       10.0 / 110.0},
      {"weighted", {.appObs = 100, .appCalc = 110, .weight = 0.5}, 0, false, false, 5.0 / 110.0},
      {"resistance of the other sign: halved",
       {.resObs = -0.5, .dvCalc = 0.5, .weight = 3.0},
       0,
       false,
       true,
       3.0},
      {"resistance of the same sign", {.resObs = 0.4, .dvCalc = 0.5}, 0, false, true, 0.2},
      {"zero counts as positive", {.resObs = 0.0, .dvCalc = 0.5}, 0, false, true, 1.0},
      {"two zeros", {.appObs = 0.0, .appCalc = 0.0}, 0, false, false, 0.0},
      {"IP absolute: unweighted",
       {.appObs = 12, .appCalc = 10, .weight = 0.1},
       1,
       false,
       false,
       2.0},
      {"IP in percent",
       {.appObs = 12, .appCalc = 10, .weight = 0.5},
       1,
       true,
       false,
       2.0 / 12.0 * 0.5},
      {"IP in percent, no observed resistance: weight 0",
       {.resObs = NoValue, .appObs = 12, .appCalc = 10},
       1,
       true,
       false,
       0.0},
      {"inactive: weight 0",
       {.appObs = 100, .appCalc = 110, .activeRes = false},
       0,
       false,
       false,
       0.0},
  };
  for (const Case& c : cases) {
    MisfitCalc m({Record({c.datum})}, c.paramMode, c.percentFlag);
    m.calc.fitResistance = c.fitResistance;
    EXPECT_NEAR(m.calc.DatumMisfit(m.calc.MisfitInPercent(), 0, 0), c.expected, 1e-15) << c.what;
  }
}

TEST(Misfit, RmsIsTheMeanMisfit) {
  // Resistivity mode: always in percent.
  EXPECT_NEAR(MisfitCalc({Record({{.appObs = 100, .appCalc = 110}})}).calc.CalcRMS(), 100.0 / 11.0,
              1e-12);
  EXPECT_NEAR(MisfitCalc({Record({{.appObs = 100, .appCalc = 110}})}, 0, false).calc.CalcRMS(),
              MisfitCalc({Record({{.appObs = 100, .appCalc = 110}})}, 0, true).calc.CalcRMS(), 0.0);

  // IP mode without percent: mean absolute difference times the unit factor.
  const Datum a{.appObs = 12, .appCalc = 10}, b{.appObs = 5, .appCalc = 6};
  EXPECT_NEAR(MisfitCalc({Record({a, b})}, 1, false, 10.0).calc.CalcRMS(), 15.0, 1e-12);

  // A datum without observed resistance does not count in resistivity mode; in IP
  // mode it counts (appObs is there) with weight 0 in the percent form.
  const Datum noRes{.resObs = NoValue, .appObs = 12, .appCalc = 10};
  const Datum good{.appObs = 100, .appCalc = 110};
  EXPECT_NEAR(MisfitCalc({Record({noRes, good})}).calc.CalcRMS(), 100.0 / 11.0, 1e-12);
  const Datum ipGood{.appObs = 10, .appCalc = 8};
  EXPECT_NEAR(MisfitCalc({Record({noRes, ipGood})}, 1, true).calc.CalcRMS(),
              (0.0 + 0.2) / 2 * 100.0, 1e-12);

  // Nothing to count: the no-value mark (shown as "*").
  EXPECT_EQ(MisfitCalc({Record({{.activeRes = false}})}).calc.CalcRMS(), NoValue);
  EXPECT_EQ(MisfitCalc({}).calc.CalcRMS(), NoValue);
  EXPECT_EQ(MisfitCalc({Record({{.appObs = NoValue, .activeIP = true}})}, 1).calc.CalcRMS(),
            NoValue);
}

TEST(Misfit, ElectrodeMisfitsAverageTheDataOfEachElectrode) {
  // Record 0: pole-dipole (A = 0, M = 2, N = 3), misfit 10 %; record 1: A = 0, B = 1,
  // M = 2, N = 3 and M = 4, N = 5, misfits 20 % and 0 %.
  source poleDipole = Record({{.appObs = 100, .appCalc = 90}}, false, true);
  source dipoles = Record({{.appObs = 100, .appCalc = 80}, {.appObs = 100, .appCalc = 100}});
  MisfitCalc m({poleDipole, dipoles});
  arofdoubleM misfits;
  m.calc.ElectrodeMisfits(misfits);
  ASSERT_EQ(misfits.Length(), 8);
  EXPECT_NEAR(misfits[0], (10.0 + 20.0 + 0.0) / 3, 1e-12);  // A of all three
  EXPECT_NEAR(misfits[1], (20.0 + 0.0) / 2, 1e-12);         // B: not the pole-dipole
  EXPECT_NEAR(misfits[2], (10.0 + 20.0) / 2, 1e-12);
  EXPECT_NEAR(misfits[3], (10.0 + 20.0) / 2, 1e-12);
  EXPECT_NEAR(misfits[4], 0.0, 1e-12);
  EXPECT_NEAR(misfits[5], 0.0, 1e-12);
  EXPECT_EQ(misfits[6], 100.0);  // used by no datum
  EXPECT_EQ(misfits[7], 100.0);

  // IP without percent: scaled by the unit factor.
  MisfitCalc ip({Record({{.appObs = 12, .appCalc = 10}})}, 1, false, 1000.0, 4);
  ip.calc.ElectrodeMisfits(misfits);
  EXPECT_NEAR(misfits[2], 2000.0, 1e-9);
}

}  // namespace
}  // namespace qv
