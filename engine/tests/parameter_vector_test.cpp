/*
 * Checks the steps that prepare an inversion iteration: filling the parameter vector, choosing a
 * logarithm for each datum, swapping the two parameter sets and deriving the focusing reference.
 * The tests write the inputs straight into the fields of an InversionCalc's calc, call one step
 * and read the result back from calc or from the host. Several steps depend on what an earlier
 * call left behind, so the order of the calls within a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::Grid;
using inversion_testing::GridFromRows;
using inversion_testing::InversionCalc;

// Two rows of one group each over two columns.
void TwoRowGroups(InversionCalc& f, ararofdoubleM model) {
  f.calc.model = model;
  f.calc.cellGroups = Points{{2, 0}, {2, 1}};
  // A failed ASSERT leaves this helper but not the test that called it. The groups must be
  // assigned here because the parameter vector and the focusing reference are both formed group by
  // group.
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
}

TEST(ParameterVector, GroupsPartnerAndStaticShiftsInTheirColumns) {
  InversionCalc f;
  TwoRowGroups(f, GridFromRows({{10, 20}, {1000, 2000}}));
  f.calc.crossGradientJoint = true;
  // The six columns are laid out as 0..1 for the resistivity groups, 2..3 for the partner and 4..5
  // for the static shifts. The first MT shift at 6 equals parameterCount, so no MT column falls
  // inside the vector.
  f.calc.MainParameterCount = 2;
  f.calc.partnerGrid = GridFromRows({{0.5, 0.5}, {0.25, 0.25}});
  f.calc.firstStaticShift = 4;
  f.calc.firstMTStaticShift = 6;
  f.calc.staticShifts = arofdoubleM{0.1, -0.2};
  f.calc.parameterCount = 6;
  f.calc.BuildParameterVector();
  const arofdoubleM& m = f.calc.modelVector;
  ASSERT_EQ(m.Length(), 6);
  EXPECT_DOUBLE_EQ(m[0], std::log(10.0));  // the group's first cell
  EXPECT_DOUBLE_EQ(m[1], std::log(1000.0));
  EXPECT_EQ(m[2], 0.5);
  EXPECT_EQ(m[3], 0.25);
  EXPECT_EQ(m[4], 0.1);
  EXPECT_EQ(m[5], -0.2);

  // Velocities relative to a background equal to themselves are 0.
  f.calc.BackgroundVelocityOff = true;
  f.calc.BuildParameterVector();
  EXPECT_EQ(f.calc.modelVector[2], 0.0);
  EXPECT_EQ(f.calc.modelVector[3], 0.0);

  // IP mode: the pseudo-logarithm of the chargeability.
  f.calc.crossGradientJoint = false;
  // The model grid still holds 10 in the group's first cell. The mode alone turns entry 0 from ln
  // 10 into a pseudo-logarithm.
  f.calc.ipMode = 1;
  f.calc.ipPseudoLogCoefficient = 2.0;
  f.calc.BuildParameterVector();
  EXPECT_DOUBLE_EQ(f.calc.modelVector[0], PseudoLog(2.0, 10.0));
}

// One receiver per (observed, calculated) resistance pair.
source Resistances(const std::vector<std::pair<double, double>>& pairs) {
  source s;
  for (const auto& [o, d] : pairs) {
    s.mIndex.Append(0);
    s.nIndex.Append(1);
    s.resObs.Append(o);
    s.dvCalc.Append(d);
    // The twin is ten times the observed value, so a test can tell which array was read. NoValue
    // is passed on unscaled, since a multiple of it would no longer compare equal to it.
    s.resObsAlt.Append(o == NoValue ? NoValue : 10 * o);
  }
  return s;
}

// Kind 0 is the plain logarithm and kind 1 the pseudo-logarithm. Unsigned data fall back to kind 1
// when either value is 0, while a negative value is taken by its size. With signed data one
// negative value is enough for kind 1, and the scale is stored for kind 0 too.
TEST(DataNorms, KindsAndScalesOfEveryDatum) {
  struct Case {
    const char* what;
    bool signedData;
    int selector;
    double o, d;
    int kind;
    double scale;
  };
  // Signed runs here take the user's factor 0.5; other runs keep the scale's floor.
  const std::vector<Case> cases = {
      {"positive resistances: log", false, 0, 1.0, 2.0, 0, 0.0},
      {"observed 0: pseudo-log at the floor", false, 0, 0.0, 2.0, 1, 1e-6},
      {"calculated 0", false, 0, 1.0, 0.0, 1, 1e-6},
      {"negative values without signed data: log of sizes", false, 0, -1.0, 2.0, 0, 0.0},
      {"signed, both positive", true, 0, 1.0, 2.0, 0, 0.5},
      {"signed, observed negative", true, 0, -1.0, 2.0, 1, 0.5},
      {"signed, all pseudo-log by the selector", true, -1, 1.0, 2.0, 1, 0.5},
  };
  for (const Case& tc : cases) {
    // A fresh object per case keeps a scale decided in one case from reaching the next.
    InversionCalc f;
    CalcSettings s;
    s.SignedResistanceData = tc.signedData;
    f.Apply(s);
    f.calc.resistancePseudoLogFactor = 0.5;
    f.calc.dataNormSelector = tc.selector;
    f.calc.IterationNumber = 1;
    f.calc.data.Append(Resistances({{tc.o, tc.d}}));
    f.calc.SetDataNormKinds();
    ASSERT_EQ(f.calc.normKinds.Length(), 1) << tc.what;
    EXPECT_EQ(f.calc.normKinds[0], tc.kind) << tc.what;
    EXPECT_EQ(f.calc.normScales[0], tc.scale) << tc.what;
  }
}

TEST(DataNorms, SignedResistanceScaleIsDecidedOnTheFirstIteration) {
  InversionCalc f;
  CalcSettings s;
  s.SignedResistanceData = true;
  s.Automaticsresscale1 = true;
  f.Apply(s);
  f.host.coefficient = 0.03;
  f.calc.resistancePseudoLogFactor = 0.5;  // not used: the scale is automatic
  f.calc.data.Append(Resistances({{-2.0, 1.0}, {NoValue, 1.0}, {4.0, 1.0}}));
  f.calc.IterationNumber = 1;
  f.calc.SetDataNormKinds();
  EXPECT_EQ(f.calc.SignedResistanceScale, 0.03);
  // The host receives the observed values with their signs, and the NoValue entry is dropped.
  EXPECT_TRUE(SameValues(f.host.coefficientValues, arofdoubleM{-2.0, 4.0}));
  // The datum without a value keeps its slot in the norm arrays, so index 2 is still the third
  // receiver, the one with 4.0.
  EXPECT_EQ(f.calc.normScales[2], 0.03);
  // Later iterations keep it; in IP mode the resistances are the twins.
  f.host.coefficient = 7.0;
  f.calc.IterationNumber = 2;
  f.calc.SetDataNormKinds();
  EXPECT_EQ(f.calc.SignedResistanceScale, 0.03);
  f.calc.ipMode = 1;
  // Iteration 0 decides the scale anew, just as iteration 1 does. The host's 7.0 was already on
  // offer at iteration 2 and was not taken up there.
  f.calc.IterationNumber = 0;
  f.calc.SetDataNormKinds();
  EXPECT_EQ(f.calc.SignedResistanceScale, 7.0);
  EXPECT_TRUE(SameValues(f.host.coefficientValues, arofdoubleM{-20.0, 40.0}));
}

TEST(WorkingSets, SwappingTwiceRestoresEverything) {
  InversionCalc f;
  source s;
  // Each of the eight arrays gets storage of its own. All hold the same 1.0, so the checks below
  // must compare storage and not values.
  for (arofdoubleM* a : {&s.appObs, &s.appObsAlt, &s.resObs, &s.resObsAlt, &s.appCalc,
                         &s.appCalcAlt, &s.dvCalc, &s.dvCalcAlt})
    *a = arofdoubleM{1.0};
  f.calc.data.Append(s);
  f.calc.model = Grid(2, 2, 100.0);
  f.calc.modelRes = Grid(2, 2, 5.0);
  const source before = s;  // shares the arrays
  const ararofdoubleM model = f.calc.model, other = f.calc.modelRes;

  f.calc.SwapParameterSets();
  const source& once = f.calc.data[0];
  // After one swap a working array holds its twin's storage. One side of each of the four pairs is
  // checked here, then the model grid.
  EXPECT_TRUE(once.appObs.SharesWith(before.appObsAlt));
  EXPECT_TRUE(once.resObsAlt.SharesWith(before.resObs));
  EXPECT_TRUE(once.appCalc.SharesWith(before.appCalcAlt));
  EXPECT_TRUE(once.dvCalcAlt.SharesWith(before.dvCalc));
  EXPECT_TRUE(f.calc.model.SharesWith(other));

  f.calc.SwapParameterSets();
  const source& twice = f.calc.data[0];
  EXPECT_TRUE(twice.appObs.SharesWith(before.appObs));
  EXPECT_TRUE(twice.resObs.SharesWith(before.resObs));
  EXPECT_TRUE(twice.appCalcAlt.SharesWith(before.appCalcAlt));
  EXPECT_TRUE(twice.dvCalc.SharesWith(before.dvCalc));
  EXPECT_TRUE(f.calc.model.SharesWith(model));
  EXPECT_TRUE(f.calc.modelRes.SharesWith(other));
}

TEST(FocusingReference, OwnModelOfTheRightSizeElseTheOtherParameter) {
  InversionCalc f;
  TwoRowGroups(f, GridFromRows({{10, 20}, {30, 40}}));
  f.calc.inversionStyle = 4;
  f.calc.modelRes = GridFromRows({{3, 3}, {6, 6}});  // the polarizability
  f.calc.ipPseudoLogCoefficient = NoValue;           // linear IP scale
  f.calc.setupChoice = 1;                            // "Other"

  f.calc.focusingModelGrid = GridFromRows({{1, 3}, {5, 9}});
  f.calc.SetFocusingReference();
  // The reference is the mean over each group's cells: (1 + 3) / 2 = 2 and (5 + 9) / 2 = 7. Using
  // the model also resets setupChoice to 0, which is why the next case sets it to 1 again.
  EXPECT_TRUE(SameValues(f.calc.focusingReference, arofdoubleM{2.0, 7.0}));
  EXPECT_EQ(f.calc.setupChoice, 0);

  // A focusing model one column narrower is ignored: the other parameter's values.
  f.calc.setupChoice = 1;
  f.calc.focusingModelGrid = GridFromRows({{1}, {5}});
  f.calc.SetFocusingReference();
  EXPECT_TRUE(SameValues(f.calc.focusingReference, arofdoubleM{3.0, 6.0}));
  // Neither: nothing changes.
  f.calc.setupChoice = 0;
  // The -1 is a marker that neither source could produce, so finding it afterwards shows the array
  // was left alone.
  f.calc.focusingReference = arofdoubleM{-1.0};
  f.calc.SetFocusingReference();
  EXPECT_TRUE(SameValues(f.calc.focusingReference, arofdoubleM{-1.0}));
}

}  // namespace
}  // namespace qv
