/*
 * Checks how a reading becomes the number drawn in the pseudo-section panes and in the graphs, and
 * how readings become positioned points. Single-receiver records from OneReading go straight into
 * the value functions, while Survey wraps such records in a state whose view, filter and axis
 * settings the tests then change. Points collects the observed pane from that state, taking its
 * options from it at the time of the call, so a setting has to be changed before Points runs.
 * Expected values are worked out by hand from small numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/data_values.h"
#include "presentation/pseudo_points.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::RecordWithReceivers;

// One receiver with the given observed and calculated values.
source OneReading(double resObs, double appObs, double dvCalc, double appCalc,
                  double weight = 1.0) {
  source s = RecordWithReceivers(1, 1.0);
  s.resObs[0] = resObs;
  s.appObs[0] = appObs;
  s.dvCalc[0] = dvCalc;
  s.appCalc[0] = appCalc;
  s.weight[0] = weight;
  // Dipoles of 2 and 5 go with the norming factor 0.1 expected below, the reciprocal of their
  // product, so an observed resistance of -20 norms to 2 in size.
  s.receivers[0].sourceDipole = 2.0;
  s.receivers[0].receiverDipole = 5.0;
  return s;
}

// One row of the value table, filled by position: a field inserted in the middle shifts the values
// of the rows after it. In the rows, paramMode 0 is resistivity and 1 IP, dataType 0 the apparent
// value and 1 the resistance, and addDataType 0 the calculated value, 1 the misfit and 2 the
// weight.
struct ValueCase {
  const char* what;
  bool observed;
  int paramMode, dataType, addDataType;
  double ipUnit;
  bool percents, norming;
  source record;
  double expected;
};

TEST(RecordSectionValue, FollowsThePaneTheDataTypeAndTheParameter) {
  // Misfits are calculated minus observed. The relative ones divide by the larger of the two: (12
  // - 10) / 12 = 16.7 %, and (3 - 4) / 4 = -25 % for resistances. The absolute IP misfit is
  // multiplied by the unit factor instead: (1.2 - 1.0) x 10 = 2.
  const ValueCase cases[] = {
      {"observed apparent resistivity, sign dropped", true, 0, 0, 0, 1, false, false,
       OneReading(2, -50, 3, 40), 50},
      {"observed chargeability as stored", true, 1, 0, 0, 1, false, false,
       OneReading(2, -1.5, 3, 40), -1.5},
      {"observed resistance, normed by the dipoles", true, 0, 1, 0, 1, false, true,
       OneReading(-20, 50, 3, 40), 2},
      {"calculated apparent resistivity kept above zero", false, 0, 0, 0, 1, false, false,
       OneReading(2, 50, 3, 0), 1e-8},
      {"calculated resistance", false, 0, 1, 0, 1, false, false, OneReading(2, 50, -3, 40), 3},
      {"relative misfit in percent of the larger", false, 0, 0, 1, 1, false, false,
       OneReading(2, 10, 3, 12), 100.0 * 2.0 / 12.0},
      {"relative misfit of resistances", false, 0, 1, 1, 1, false, false, OneReading(4, 10, 3, 12),
       -25},
      {"absolute IP misfit in mV/V", false, 1, 0, 1, 10, false, false, OneReading(2, 1.0, 3, 1.2),
       2.0},
      {"IP misfit in percents", false, 1, 0, 1, 10, true, false, OneReading(2, 1.0, 3, 1.25), 20},
      {"weight in percent", false, 0, 0, 2, 1, false, false, OneReading(2, 10, 3, 12, 0.25), 25},
      {"no observed resistance: nothing above", true, 0, 0, 0, 1, false, false,
       OneReading(NoValue, 10, 3, 12), NoValue},
      {"no calculated resistance: nothing below", false, 0, 0, 0, 1, false, false,
       OneReading(2, 10, NoValue, 12), NoValue},
      {"no observed apparent value: nothing below with data", false, 0, 0, 1, 1, false, false,
       OneReading(2, NoValue, 3, 12), NoValue},
  };
  for (const ValueCase& c : cases) {
    DataViewOptions o;
    o.ParamMode = c.paramMode;
    o.DataType = c.dataType;
    o.AddDataType = c.addDataType;
    o.HasData = true;
    o.IPUnitFactor = c.ipUnit;
    o.MisfitInPercents = c.percents;
    o.Norming = c.norming;
    // The tolerance must stay below 1e-8, or a calculated value of plain 0 would pass for the
    // small positive floor that the table expects.
    EXPECT_NEAR(RecordSectionValue(c.record, 0, c.observed, o), c.expected, 1e-9) << c.what;
  }
}

TEST(RecordGraphValue, KeepsSignsAndNeverShowsMisfits) {
  DataViewOptions o;
  o.HasData = true;
  o.AddDataType = 1;  // the graphs show calculated values whatever the lower pane shows
  const source s = OneReading(-20, -50, 3, 40);
  // The section pane shows the same kind of reading as 50; the graph keeps the minus sign.
  EXPECT_EQ(RecordGraphValue(s, 0, true, o), -50);
  EXPECT_EQ(RecordGraphValue(s, 0, false, o), 40);
  o.DataType = 1;
  o.Norming = true;
  // -20 x 0.1 = -2, where the section pane gives 2 for the same resistance.
  EXPECT_EQ(RecordGraphValue(s, 0, true, o), -2);
  EXPECT_EQ(RecordGraphValue(OneReading(NoValue, 10, 3, 4), 0, true, o), NoValue);
  EXPECT_EQ(GetNormingFactor(s.receivers[0], false, false), 1.0);
  // Only the last argument differs from the call above: it switches norming on, and without it the
  // factor is a neutral 1.
  EXPECT_EQ(GetNormingFactor(s.receivers[0], false, true), 0.1);
}

// A data set of records at the given pseudo-x (one receiver each, spacing 1), observed
// apparent resistivities as given.
MainState Survey(std::initializer_list<std::pair<double, double>> positionAndValue) {
  MainState st;
  st.flags.HasData = true;
  // With this axis a point's z is the value of its spacing level, so the pseudo-depth set below
  // has no effect until a test sets the axis to 0.
  st.display.PsZAxis = 1;
  st.lists.SpacingLevels = arofdoubleM{1.0, 2.0};
  Asource sources;
  for (const auto& [x, value] : positionAndValue) {
    // The calculated values stay missing, so these records can fill only the observed pane.
    source s = OneReading(1.0, value, NoValue, NoValue);
    s.receivers[0].pseudoX = x;
    s.receivers[0].spacingLevel = 0;
    s.receivers[0].pseudoDepth = 3.0;
    sources.Append(s);
  }
  st.data.Sources = sources;
  return st;
}

std::vector<PseudoPoint> Points(const MainState& st, const arofdoubleM& x = {},
                                const arofdoubleM& surface = {}) {
  return CollectPseudoSectionPoints(st, true, DataViewOptionsOf(st), x, surface);
}

// Readings 0.004 apart merge into one point, while 0.011 and 0.02 keep them separate. The mean is
// geometric for resistivity, sqrt(10 x 40) = 20, and arithmetic for IP, (10 + 40) / 2 = 25. A zero
// would pull a geometric mean to 0, so that pair is averaged arithmetically.
TEST(PseudoSectionPoints, RecordsOnOnePositionBecomeOnePoint) {
  struct Case {
    const char* what;
    int paramMode;
    double first, second;
    double expected;
  } cases[] = {
      {"resistivity: geometric mean", 0, 10, 40, 20},
      {"IP: arithmetic mean", 1, 10, 40, 25},
      {"a zero value: arithmetic mean", 0, 0, 40, 20},
  };
  for (const Case& c : cases) {
    MainState st = Survey({{5.0, c.first}, {5.004, c.second}});
    st.view.ParamMode = c.paramMode;
    const std::vector<PseudoPoint> points = Points(st);
    ASSERT_EQ(points.size(), 1u) << c.what;
    EXPECT_NEAR(points[0].value, c.expected, 1e-12) << c.what;
  }
  // A third record on the position is averaged with the value already averaged.
  MainState st = Survey({{5.0, 10}, {5.0, 40}, {9.0, 7}, {5.0, 80}});
  // sqrt(10 x 40) = 20 and then sqrt(20 x 80) = 40. One geometric mean over all three would give
  // about 31.7, so the result depends on the order of the records.
  const std::vector<PseudoPoint> points = Points(st);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].value, 40.0, 1e-12);
  EXPECT_EQ(Points(Survey({{5.0, 10}, {5.02, 40}})).size(), 2u);
  // A record near two points is merged into the later one.
  const std::vector<PseudoPoint> near = Points(Survey({{5.0, 10}, {5.011, 40}, {5.006, 160}}));
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0].value, 10.0);
  // sqrt(40 x 160) = 80, and the first point keeps its 10.
  EXPECT_NEAR(near[1].value, 80.0, 1e-12);
}

TEST(PseudoSectionPoints, DisplayEveryCountsEveryRecordAndTheFilterComparesAbsoluteKinds) {
  MainState st = Survey({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
  st.data.Sources[2].receivers[0].activeRes = false;  // still counted
  st.view.DisplayEveryN = 2;
  std::vector<double> xs;
  for (const PseudoPoint& p : Points(st)) xs.push_back(p.x);
  // Every second record means x 1, 3 and 5, and 3 then drops out as inactive. Counting active
  // records only would give 1, 4 and 6.
  EXPECT_EQ(xs, (std::vector<double>{1, 5}));

  st = Survey({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  const int kinds[] = {3, -3, 1, 4};
  for (int i = 0; i < 4; ++i) st.data.Sources[i].receivers[0].arrayKind = kinds[i];
  st.prep.RecordFilterIndex = 3;
  xs.clear();
  for (const PseudoPoint& p : Points(st)) xs.push_back(p.x);
  // Filter 3 accepts kinds 3 and -3. The new survey has also replaced the earlier display step, so
  // all four records reach the filter.
  EXPECT_EQ(xs, (std::vector<double>{1, 2}));
}

TEST(PseudoSectionPoints, DepthUnderTheSurfaceOrAtTheSpacing) {
  MainState st = Survey({{5.0, 10}, {15.0, 10}});
  st.data.Sources[1].receivers[0].pseudoDepth = NoValue;
  st.data.Sources[1].receivers[0].spacingLevel = 1;
  st.display.PsZAxis = 0;
  // The surface of the model section: 2 at x 0, 4 at x 10, 6 at x 20.
  const std::vector<PseudoPoint> points =
      Points(st, arofdoubleM{0.0, 10.0, 20.0}, arofdoubleM{2.0, 4.0, 6.0});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].z, 3.0 + 3.0);  // surface 3 at x 5, pseudo-depth 3
  // Spacing level 1 is the second entry of SpacingLevels, 2.0, and the surface is not added to it.
  EXPECT_DOUBLE_EQ(points[1].z, 2.0);        // no pseudo-depth: its spacing level
  st.display.PsZAxis = 1;
  EXPECT_DOUBLE_EQ(Points(st)[0].z, 1.0);
  // Beyond either end the surface keeps the value of the nearest end, and without a surface it is
  // 0.
  EXPECT_DOUBLE_EQ(SurfaceAt(arofdoubleM{0.0, 10.0}, arofdoubleM{2.0, 4.0}, -5), 2.0);
  EXPECT_DOUBLE_EQ(SurfaceAt(arofdoubleM{0.0, 10.0}, arofdoubleM{2.0, 4.0}, 50), 4.0);
  EXPECT_DOUBLE_EQ(SurfaceAt({}, {}, 50), 0.0);
}

TEST(PseudoSectionPoints, MissingValuesAreSkipped) {
  MainState st = Survey({{1, 1}, {2, NoValue}, {3, 3}});
  EXPECT_EQ(Points(st).size(), 2u);
  // The lower pane shows nothing without calculated resistances.
  EXPECT_TRUE(CollectPseudoSectionPoints(st, false, DataViewOptionsOf(st), {}, {}).empty());
}

}  // namespace
}  // namespace qv
