#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/sensitivity_section.h"
#include "engine/tests/inversion_run_support.h"

// The sensitivity section: S and Q of a half-space, the record's reset, the edge
// correction, the node grid and its surface value, the sensitivity cut and the
// automatic IP coefficient.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

bool AllPositiveFinite(const ararofdoubleM& grid) {
  for (const arofdoubleM& column : grid)
    for (const double v : column)
      if (!(v > 0.0) || !std::isfinite(v)) return false;
  return true;
}

// A dipole-dipole line over a 100 ohm m half-space: observed the closed-form values,
// calculated those of the finite-element model.
struct HalfSpaceSection : ::testing::Test {
  InversionRun run{16, false, 6};
  ararofdoubleM out;
  int afterCalc = 0;
  HalfSpaceSection() {
    run.calc.OnAfterCalc = [this](ResForwardInvers&) { ++afterCalc; };
  }
  const ararofdoubleM& Nodes(int mode) const { return run.calc.sensRecord.nodeGrids[mode]; }
};

TEST_F(HalfSpaceSection, SensitivityAndQualityArePositiveFiniteAndFallOffWithDepth) {
  run.calc.crossGradientJoint = true;  // switched off for the section
  ASSERT_TRUE(CalcSensitivitySection(run.calc, out));
  const ResForwardInvers& calc = run.calc;
  const int columns = calc.model.Length(), rows = calc.model[0].Length();
  EXPECT_EQ(out.Length(), columns);
  EXPECT_EQ(out[0].Length(), rows);
  EXPECT_EQ(afterCalc, 1);
  EXPECT_FALSE(calc.busy);
  EXPECT_FALSE(calc.crossGradientJoint);
  EXPECT_FALSE(calc.WholeModel);
  EXPECT_GT(calc.parameterCount, 30);  // large enough for the edge correction

  for (int mode : {kSensitivityMode, kQualityMode}) {
    SCOPED_TRACE(mode);
    const ararofdoubleM& nodes = Nodes(mode);
    ASSERT_EQ(nodes.Length(), columns + 1);
    ASSERT_EQ(nodes[0].Length(), rows + 1);
    EXPECT_TRUE(AllPositiveFinite(nodes));
    // Under the middle of the line every node row is less sensitive than the one above.
    // The quality weighs each datum by its fit, and the mesh fits the shortest arrays
    // least well: just under the surface it may still grow.
    const int firstRow = mode == kQualityMode ? 2 : 1;
    for (int i = columns / 3; i <= 2 * columns / 3; ++i)
      for (int j = firstRow; j < rows; ++j)
        EXPECT_LT(nodes[i][j + 1], nodes[i][j]) << i << " " << j;
    // The top is resolved by orders of magnitude better than the bottom.
    EXPECT_GT(nodes[columns / 2][0] / nodes[columns / 2][rows], 100.0);
    EXPECT_LE(calc.sensRecord.nodeMinimum[mode], calc.sensRecord.nodeMaximum[mode]);
    EXPECT_GT(calc.sensRecord.nodeMinimum[mode], 0.0);
    EXPECT_TRUE(std::isfinite(calc.sensRecord.surfaceValues[mode]));
  }
  // The line is symmetric and every array has its reciprocal mirror image: so has S.
  const ararofdoubleM& s = Nodes(kSensitivityMode);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j)
      EXPECT_NEAR(s[i][j] / s[columns - i][j], 1.0, 2e-3) << i << " " << j;
}

TEST_F(HalfSpaceSection, ExactlyFittedDataGiveAFiniteModelQuality) {
  ASSERT_TRUE(run.calc.CalcForward(true));
  for (source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) s.appObs[j] = s.appCalc[j];
  ASSERT_TRUE(CalcSensitivitySection(run.calc, out));
  EXPECT_TRUE(AllPositiveFinite(Nodes(kQualityMode)));
  EXPECT_TRUE(AllPositiveFinite(run.calc.sensRecord.cellGrids[kQualityMode]));
  EXPECT_TRUE(std::isfinite(run.calc.sensRecord.nodeMaximum[kQualityMode]));
}

TEST(SensitivitySection, QualityWeightOfADatum) {
  struct Case {
    double observed, calculated, weight, expected;
  };
  for (const Case& c :
       {Case{NoValue, 100.0, 1.0, 0.0}, Case{110.0, 100.0, 2.0, 22.0}, Case{-50.0, 50.0, 1.0, 0.5},
        Case{100.0, 100.0, 1.0, kQualityRatioCap}, Case{0.0, 0.0, 3.0, 3.0 * kQualityRatioCap},
        Case{100.0, 100.0 + 1e-9, 1.0, kQualityRatioCap}}) {
    SCOPED_TRACE(c.observed);
    EXPECT_DOUBLE_EQ(QualityWeight(c.observed, c.calculated, c.weight), c.expected);
  }
}

// A host that reports the model section's node counts.
struct SectionHost : HeadlessCalcHost {
  int x = 0, z = 0;
  bool SectionLastNodes(int& xNode, int& zNode) override {
    xNode = x;
    zNode = z;
    return true;
  }
};

TEST(SensitivitySection, ResetKeepsTheRecordWhileTheSectionKeepsItsNodeCounts) {
  ResForwardInvers calc(1);
  SectionHost host;
  calc.SetHost(&host);
  host.x = 10;
  host.z = 6;
  sensrecord& record = calc.sensRecord;
  auto fill = [&] {
    CalcDOIIndexes(calc, kDOIMode, nullptr);  // stores the node counts
    record.cutPolygon = arofcomplexM{{0, 1}, {1, 1}};
    for (int mode = 0; mode < 3; ++mode) record.nodeGrids[mode] = ararofdoubleM{arofdoubleM{1.0}};
  };
  fill();
  EXPECT_EQ(record.seenXNodes, 10);
  EXPECT_EQ(record.seenZNodes, 6);
  ResetSensitivity(calc);
  EXPECT_EQ(record.cutPolygon.Length(), 2);
  EXPECT_EQ(record.nodeGrids[kDOIMode].Length(), 1);

  for (const auto& [x, z] : std::vector<std::pair<int, int>>{{11, 6}, {10, 5}}) {
    fill();
    host.x = x;
    host.z = z;
    ResetSensitivity(calc);
    EXPECT_TRUE(record.cutPolygon.IsEmpty());
    for (int mode = 0; mode < 3; ++mode) EXPECT_TRUE(record.nodeGrids[mode].IsEmpty());
    host.x = 10;
    host.z = 6;
  }
  // The data preparation forces the reset with a count no section has.
  fill();
  record.seenXNodes = -2;
  ResetSensitivity(calc);
  EXPECT_TRUE(record.nodeGrids[kSensitivityMode].IsEmpty());
}

// A map of `columns` x `rows` cells, each its own parameter (row by row), and values
// growing geometrically, 2 per column and 3 per row, with the edge parameters spoiled
// as the extension's large elements spoil them.
struct EdgeCase {
  ararofintM map;
  arofdoubleM values;
  EdgeCase(int columns, int rows) : map(rows), values(columns * rows) {
    for (int r = 0; r < rows; ++r) {
      map[r] = arofintM(columns);
      for (int c = 0; c < columns; ++c) {
        const int p = r * columns + c;
        map[r][c] = p;
        const bool edge = c == 0 || c == columns - 1 || r == rows - 1;
        values[p] = edge ? 1e-3 : std::pow(2.0, c) * std::pow(3.0, r);
      }
    }
  }
  double Exact(int c, int r) const { return std::pow(2.0, c) * std::pow(3.0, r); }
};

TEST(SensitivitySection, EdgeParametersTakeTheGeometricExtrapolationOfTheirNeighbours) {
  EdgeCase e(6, 7);  // 42 parameters
  CorrectEdgeValues(e.map, 42, e.values);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_NEAR(e.values[r * 6 + c] / e.Exact(c, r), 1.0, 1e-12) << c << " " << r;
}

TEST(SensitivitySection, NoEdgeCorrectionForSmallSectionsHolesOrZeros) {
  struct Case {
    const char* name;
    int columns, rows;
    int hole;  // parameter whose cells are set to -1 (the third of the top row)
    int zero;  // parameter whose value is set to 0
  };
  for (const Case& k : {Case{"30 parameters", 6, 5, -1, -1}, Case{"4 columns", 4, 10, -1, -1},
                        Case{"hole in the row", 8, 6, 2, -1}, Case{"C is 0", 8, 6, -1, 2}}) {
    SCOPED_TRACE(k.name);
    EdgeCase e(k.columns, k.rows);
    if (k.hole >= 0) e.map[0][k.hole] = NoParameter;
    if (k.zero >= 0) e.values[k.zero] = 0.0;
    const arofdoubleM before = e.values.Clone();
    CorrectEdgeValues(e.map, k.columns * k.rows, e.values);
    EXPECT_EQ(e.values[0], before[0]);  // the top-left edge parameter
    for (const double v : e.values) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(SensitivitySection, NodeGridIsTheSmoothedGeometricMeanOfTheCells) {
  // Two cells of 1 and 100: before smoothing the nodes are 1, 10 and 100.
  const ararofdoubleM cells{arofdoubleM{1.0}, arofdoubleM{100.0}};
  const ararofdoubleM log = NodeGridFromCells(cells, true);
  ASSERT_EQ(log.Length(), 3);
  ASSERT_EQ(log[0].Length(), 2);
  EXPECT_NEAR(log[0][0], std::pow(10.0, 1.0 / 3.0), 1e-12);
  EXPECT_NEAR(log[1][1], 10.0, 1e-12);
  EXPECT_NEAR(log[2][0], std::pow(10.0, 5.0 / 3.0), 1e-12);
  const ararofdoubleM linear = NodeGridFromCells(cells, false);
  EXPECT_NEAR(linear[0][0], 4.0, 1e-12);  // (1 + 1 + 10) / 3
  EXPECT_NEAR(linear[1][0], 37.0, 1e-12);

  // A prepared grid with zeros, negatives and NaN gives finite nodes, 0 next to them.
  const ararofdoubleM odd{arofdoubleM{0.5, -1.0}, arofdoubleM{std::nan(""), 0.5},
                          arofdoubleM{0.5, 0.5}};
  for (const arofdoubleM& column : NodeGridFromCells(odd, false))
    for (const double v : column) EXPECT_TRUE(std::isfinite(v) && v >= 0.0);
  EXPECT_TRUE(NodeGridFromCells({}, true).IsEmpty());
}

TEST(SensitivitySection, SurfaceValueLeavesOutTheFirstAndLastNodeColumns) {
  auto top = [](std::vector<double> values) {
    ararofdoubleM nodes;
    for (const double v : values) nodes.Append(arofdoubleM{v, 1.0});
    return nodes;
  };
  EXPECT_NEAR(SurfaceValue(top({1e6, 5, 5, 5, 1e-6}), true), 5.0, 1e-12);
  EXPECT_NEAR(SurfaceValue(top({1e6, 5, 5, 5, 1e-6}), false), 5.0, 1e-12);
  // The trimmed mean keeps a third: the outlier inside goes too.
  EXPECT_NEAR(SurfaceValue(top({0, 4, 4, 4, 400, 0}), false), 4.0, 1e-12);
  EXPECT_EQ(SurfaceValue(top({1, 2}), true), NoValue);
}

// NodeZ grows with the row and, by `slope`, to the right (deeper sections there).
struct CutHost : HeadlessCalcHost {
  double slope = 0.0;
  double NodeZ(int column, int row) override { return row * (1.0 + slope * column); }
};

// Five node columns at x 0 .. 4 and six node rows whose value is 10^-row.
struct CutSection : ::testing::Test {
  ResForwardInvers calc{1};
  CutHost host;
  CutSection() {
    calc.SetHost(&host);
    calc.gridX = arofdoubleM{0, 1, 2, 3, 4};
    ararofdoubleM& nodes = calc.sensRecord.nodeGrids[kSensitivityMode];
    nodes = MakeMatrix<arofdoubleM>(5, 6);
    for (arofdoubleM& column : nodes)
      for (int r = 0; r < 6; ++r) column[r] = std::pow(10.0, -r);
  }
  std::vector<double> Boundary() const {
    std::vector<double> z;
    const arofcomplexM& ring = calc.sensRecord.cutPolygon;
    for (int j = 0; j < 5; ++j) z.push_back(ring[j].im);
    return z;
  }
};

TEST_F(CutSection, LevelPutsTheBoundaryBetweenBottomAndTop) {
  struct Case {
    double percent;
    double depth;  // in every column
  };
  for (const Case& c : {Case{0.0, 5.0}, Case{100.0, 1.0}, Case{50.0, 2.5}, Case{20.0, 4.0}}) {
    SCOPED_TRACE(c.percent);
    calc.sensCutPercent = c.percent;
    CutBySensitivity(calc, 0);
    const arofcomplexM& ring = calc.sensRecord.cutPolygon;
    ASSERT_EQ(ring.Length(), 10);
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(ring[j].re, j);
      EXPECT_NEAR(ring[j].im, c.depth, 1e-9);
      // Back from the right, 10 below the bottom of the section.
      EXPECT_EQ(ring[9 - j].re, j);
      EXPECT_EQ(ring[9 - j].im, 15.0);
    }
    EXPECT_EQ(calc.sensRecord.cutPercent[0], c.percent);
  }
}

TEST_F(CutSection, EndColumnsKeepFiveSixthsOfTheirDepthAfterSmoothing) {
  host.slope = 1.0;  // the bottom lies at 5, 10, 15, 20, 25
  calc.sensCutPercent = 0.0;
  CutBySensitivity(calc, 0);
  const std::vector<double> z = Boundary();
  EXPECT_NEAR(z[0], (5.0 * 5 + 10) / 6, 1e-12);
  EXPECT_NEAR(z[4], (20.0 + 5.0 * 25) / 6, 1e-12);
  EXPECT_NEAR(z[2], (2.0 * 15 + 10 + 20) / 4, 1e-12);
  EXPECT_EQ(calc.sensRecord.cutPolygon[5].im, 35.0);  // right end: 25 + 10
}

TEST_F(CutSection, NothingToCutWithoutANodeGridOrInAnotherMode) {
  CutBySensitivity(calc, 2);
  EXPECT_TRUE(calc.sensRecord.cutPolygon.IsEmpty());
  calc.sensRecord.nodeGrids[kSensitivityMode] = ararofdoubleM();
  CutBySensitivity(calc, 0);
  EXPECT_TRUE(calc.sensRecord.cutPolygon.IsEmpty());
}

TEST(SensitivitySection, AutomaticIPCoefficientIsTheMedianOfTheObservedValues) {
  auto data = [](std::vector<double> values) {
    Asource set(1);
    set[0].mIndex = arofintM(static_cast<int>(values.size()));
    set[0].appObs = arofdoubleM(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) set[0].appObs[static_cast<int>(i)] = values[i];
    return set;
  };
  EXPECT_EQ(AutomaticIPCoefficient(data({4, NoValue, 8})), 1.0);  // two valid values
  EXPECT_EQ(AutomaticIPCoefficient(data({})), 1.0);
  EXPECT_EQ(AutomaticIPCoefficient(data({3, -1, 7, NoValue, 5})), 3.0);
  EXPECT_EQ(AutomaticIPCoefficient(data({2, -9, 4})), 4.0);
  // A median of 0 would leave the pseudo-logarithm undefined.
  EXPECT_EQ(AutomaticIPCoefficient(data({0, 0, 0, 6})), 1.0);
}

// IP data over a uniformly polarisable half-space (5 %) of 100 ohm m.
struct IPSection : ::testing::Test {
  InversionRun run{16, true, 4};
  ararofdoubleM out;
  IPSection() {
    ararofdoubleM eta = run.Uniform(5.0);
    run.ObserveChargeability(run.Uniform(100.0), eta, eta);
    run.Settings([](CalcSettings& s) { s.Automaticethascale1 = true; });
  }
};

TEST_F(IPSection, TwoValidObservedValuesSetTheCoefficientToOne) {
  int kept = 0;
  for (source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      if (kept++ >= 2) s.appObs[j] = NoValue;
  run.calc.ipPseudoLogCoefficient = 7.0;
  ASSERT_TRUE(CalcSensitivitySection(run.calc, out));
  EXPECT_EQ(run.calc.ipPseudoLogCoefficient, 1.0);
  EXPECT_TRUE(AllPositiveFinite(run.calc.sensRecord.nodeGrids[kSensitivityMode]));
  EXPECT_TRUE(AllPositiveFinite(run.calc.sensRecord.nodeGrids[kQualityMode]));
}

TEST_F(IPSection, AllValuesGiveTheHalfSpaceChargeability) {
  ASSERT_TRUE(CalcSensitivitySection(run.calc, out));
  // A uniformly polarisable ground shows its own chargeability in every array.
  EXPECT_NEAR(run.calc.ipPseudoLogCoefficient, 5.0, 1e-6);
  EXPECT_TRUE(AllPositiveFinite(run.calc.sensRecord.nodeGrids[kSensitivityMode]));
}

}  // namespace
}  // namespace qv
