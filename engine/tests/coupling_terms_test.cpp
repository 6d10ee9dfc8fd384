#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/coupling_terms.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/inversion_run_support.h"

namespace qv {
namespace {

constexpr int kColumns = 5, kRows = 6, kP = kColumns * kRows;

// One parameter per cell, numbered row by row from the top.
ararofintM OwnCellMap(int columns = kColumns, int rows = kRows) {
  ararofintM map(rows);
  for (int r = 0; r < rows; ++r) {
    map[r] = arofintM(columns);
    for (int c = 0; c < columns; ++c) map[r][c] = r * columns + c;
  }
  return map;
}

// A model vector of main and partner values from functions of (column, row).
arofdoubleM Models(const std::function<double(int, int)>& main,
                   const std::function<double(int, int)>& partner) {
  arofdoubleM m(2 * kP);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      m[r * kColumns + c] = main(c, r);
      m[kP + r * kColumns + c] = partner(c, r);
    }
  return m;
}

// A smooth, irregular model so that no derivative vanishes by symmetry.
double Wavy(int c, int r) {
  return std::sin(0.7 * c + 0.3) + 0.4 * std::cos(1.1 * r) + 0.05 * c * r;
}
double Other(int c, int r) {
  return std::cos(0.5 * c - 0.2 * r) + 0.3 * r;
}

double Coefficient(const DynArray<DynArray<CouplingEntry>>& op, int column, int row) {
  if (column >= op.Length()) return 0.0;
  for (const CouplingEntry& e : op[column])
    if (e.row == row) return e.coefficient;
  return 0.0;
}

using ValuesFn = std::function<void(const arofdoubleM&, arofdoubleM&)>;
using OperatorFn = std::function<void(const arofdoubleM&, DynArray<DynArray<CouplingEntry>>&)>;

// Every operator coefficient against central differences of the values.
void ExpectOperatorIsDerivative(const std::string& name, const arofdoubleM& m, ValuesFn values,
                                OperatorFn op) {
  SCOPED_TRACE(name);
  DynArray<DynArray<CouplingEntry>> rows;
  op(m, rows);
  arofdoubleM c0;
  values(m, c0);
  constexpr double h = 1e-6;
  int checked = 0;
  for (int k = 0; k < m.Length(); ++k) {
    arofdoubleM up = m.Clone(), down = m.Clone();
    up[k] += h;
    down[k] -= h;
    arofdoubleM cu, cd;
    values(up, cu);
    values(down, cd);
    for (int row = 0; row < c0.Length(); ++row) {
      const double fd = (cu[row] - cd[row]) / (2 * h);
      const double a = Coefficient(rows, k, row);
      EXPECT_NEAR(a, fd, 1e-5 * std::max(1.0, std::fabs(fd))) << "variable " << k << " row " << row;
      if (fd != 0.0) ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(CouplingTerms, NeighbourListsAndRowEntries) {
  // Parameter 0 spans two cells of the top row; -1 marks a cell that is not inverted.
  const ararofintM map{{0, 0, 1}, {2, -1, 3}};
  const DynArray<confrec> n = BuildCouplingNeighbours(map, 4);
  ASSERT_EQ(n.Length(), 4);
  EXPECT_EQ(n[0].Right.Length(), 1);  // 1, not 0 itself
  EXPECT_EQ(n[0].Right[0], 1);
  EXPECT_EQ(n[0].Below.Length(), 1);  // 2, not -1
  EXPECT_EQ(n[0].Below[0], 2);
  EXPECT_EQ(n[1].Below[0], 3);
  EXPECT_TRUE(n[3].Right.IsEmpty());
  EXPECT_TRUE(n[3].Below.IsEmpty());

  DynArray<CouplingEntry> row;
  AddToCouplingRow(row, 4, 0.0);
  EXPECT_TRUE(row.IsEmpty());
  AddToCouplingRow(row, 4, 1.5);
  AddToCouplingRow(row, 2, 1.0);
  AddToCouplingRow(row, 4, -0.5);
  ASSERT_EQ(row.Length(), 2);
  EXPECT_EQ(row[0].row, 4);
  EXPECT_DOUBLE_EQ(row[0].coefficient, 1.0);
}

TEST(CouplingTerms, CrossGradientSeesStructureAcrossModels) {
  const DynArray<confrec> n = BuildCouplingNeighbours(OwnCellMap(), kP);
  const arofboolM all(kP, true);
  arofdoubleM c;
  // Both models change only to the right: parallel gradients.
  const arofdoubleM parallel =
      Models([](int x, int) { return 2.0 * x; }, [](int x, int) { return -x + 3.0; });
  CalcCrossGradientValues({parallel, kP, n, all}, c);
  ASSERT_EQ(c.Length(), kP);
  for (double v : c) EXPECT_NEAR(v, 0.0, 1e-12);
  // Main rising right, partner rising down: inside the grid |grad m x grad s| = 1 * 1.
  const arofdoubleM crossed = Models([](int x, int) { return x; }, [](int, int z) { return z; });
  CalcCrossGradientValues({crossed, kP, n, all}, c);
  EXPECT_NEAR(std::fabs(c[2 * kColumns + 2]), 1.0, 1e-12);

  // An excluded parameter keeps 0 and has no operator entries.
  arofboolM some(kP, true);
  some[7] = false;
  CalcCrossGradientValues({crossed, kP, n, some}, c);
  EXPECT_EQ(c[7], 0.0);
  DynArray<DynArray<CouplingEntry>> op;
  CalcCrossGradientOperator({crossed, kP, n, some}, op);
  ASSERT_EQ(op.Length(), 2 * kP);
  for (const auto& r : op)
    for (const CouplingEntry& e : r) EXPECT_NE(e.row, 7);
}

TEST(CouplingTerms, CorrelationCriterionByMode) {
  const DynArray<confrec> n = BuildCouplingNeighbours(OwnCellMap(), kP);
  const arofboolM all(kP, true);
  const arofdoubleM anti = Models(Wavy, [](int x, int z) { return 5.0 - 2.0 * Wavy(x, z); });
  struct Case {
    int mode;
    double expected;
  };
  for (const Case k : {Case{0, 0.0}, Case{1, 2.0}, Case{2, 0.0}, Case{3, 0.0}}) {
    arofdoubleM c;
    CalcCorrelationValue({anti, kP, n, all}, k.mode, c);
    ASSERT_EQ(c.Length(), 1);
    EXPECT_NEAR(c[0], k.expected, 1e-12) << "mode " << k.mode;
  }
  // No included parameter: the value 0 and no entries.
  const arofboolM none(kP, false);
  arofdoubleM c;
  CalcCorrelationValue({anti, kP, n, none}, 0, c);
  EXPECT_EQ(c[0], 0.0);
  DynArray<DynArray<CouplingEntry>> op;
  CalcCorrelationOperator({anti, kP, n, none}, 0, op);
  for (const auto& r : op) EXPECT_TRUE(r.IsEmpty());
}

TEST(CouplingTerms, LayeredCoefficientOfEqualAndMirroredColumns) {
  // Columns 0 and 1 equal, column 2 mirrors column 0 about the pair's level o.
  // Window rows 0..3, columns 0..2, lag 1 and 2: rows (0,1), (1,2), then (0,2).
  const ararofintM map = OwnCellMap(3, 4);
  const double col0[4] = {1.0, 3.0, 2.0, 6.0};
  arofdoubleM m(12);
  // Every column has the mean 3, so the window mean and each pair's level are 3.
  for (int r = 0; r < 4; ++r) {
    m[r * 3] = col0[r];
    m[r * 3 + 1] = col0[r];
    m[r * 3 + 2] = 6.0 - col0[r];
  }
  LayeredWindowSpec w{map, 0, 3, 0, 2, 2, false};
  arofdoubleM c;
  CalcLayeredValues(w, m, 12, c);
  ASSERT_EQ(c.Length(), 3);
  EXPECT_NEAR(c[0], 0.0, 1e-12);
  EXPECT_NEAR(c[2], 2.0, 1e-12);
  // An empty window: no values, no entries.
  LayeredWindowSpec empty{map, 5, 3, 0, 2, 2, false};
  CalcLayeredValues(empty, m, 12, c);
  EXPECT_TRUE(c.IsEmpty());
}

TEST(CouplingTerms, OperatorsAreDerivativesOfTheirValues) {
  const DynArray<confrec> n = BuildCouplingNeighbours(OwnCellMap(), kP);
  arofboolM included(kP, true);
  for (int i = 0; i < 2 * kColumns; ++i) included[i] = false;  // the top two rows
  const arofdoubleM m = Models(Wavy, Other);
  auto in = [&](const arofdoubleM& x) { return CouplingInput{x, kP, n, included}; };
  ExpectOperatorIsDerivative(
      "cross-gradient", m,
      [&](const arofdoubleM& x, arofdoubleM& c) { CalcCrossGradientValues(in(x), c); },
      [&](const arofdoubleM& x, auto& op) { CalcCrossGradientOperator(in(x), op); });
  for (int mode = 0; mode < 4; ++mode)
    ExpectOperatorIsDerivative(
        "correlation mode " + std::to_string(mode), m,
        [&](const arofdoubleM& x, arofdoubleM& c) { CalcCorrelationValue(in(x), mode, c); },
        [&](const arofdoubleM& x, auto& op) { CalcCorrelationOperator(in(x), mode, op); });
  // Grey levels with gaps: a parameter without one stays 0 in the image term.
  arofdoubleM grey(kP);
  for (int i = 0; i < kP; ++i)
    grey[i] = i % 7 == 3 ? NoValue : 40.0 + 10.0 * Other(i % kColumns, i / kColumns);
  arofdoubleM main = m.Clone();
  main.SetLength(kP);
  ExpectOperatorIsDerivative(
      "image", main,
      [&](const arofdoubleM& x, arofdoubleM& c) { CalcImageCrossGradientValues(in(x), grey, c); },
      [&](const arofdoubleM& x, auto& op) { CalcImageCrossGradientOperator(in(x), grey, op); });
  arofdoubleM c;
  CalcImageCrossGradientValues(in(main), grey, c);
  EXPECT_EQ(c[17], 0.0);  // 17 % 7 == 3
}

TEST(CouplingTerms, LayeredOperatorHoldsEachPairsLevel) {
  // The layered operator differentiates each pair's coefficient with its level o held
  // (the level follows the window mean, which every cell moves a little): against
  // central differences with o held it is exact, against the free values close.
  const ararofintM map = OwnCellMap();
  const arofdoubleM m = Models(Wavy, Other);
  LayeredWindowSpec w{map, 1, kRows - 1, 0, kColumns - 1, 2, true};
  DynArray<DynArray<CouplingEntry>> op;
  CalcLayeredOperator(w, m, kP, op);
  ASSERT_EQ(op.Length(), 2 * kP);
  arofdoubleM c;
  CalcLayeredValues(w, m, kP, c);
  ASSERT_EQ(c.Length(), 2 * (4 + 3));
  // Row 0: columns 0 and 1 of the main model. Moving x_r by h with o held.
  double mean0 = 0, mu = 0;
  for (int r = 1; r < kRows; ++r) mean0 += m[r * kColumns];
  for (int r = 1; r < kRows; ++r)
    for (int col = 0; col < kColumns; ++col) mu += m[r * kColumns + col];
  const double o = (mean0 / 5 + mu / 25) / 2;
  auto coefficient = [&](int movedRow, double d) {
    double sxy = 0, sxx = 0, syy = 0;
    for (int r = 1; r < kRows; ++r) {
      const double x = m[r * kColumns] - o + (r == movedRow ? d : 0.0), y = m[r * kColumns + 1] - o;
      sxy += x * y;
      sxx += x * x;
      syy += y * y;
    }
    return 1.0 - sxy / std::sqrt(sxx * syy);
  };
  for (int r = 1; r < kRows; ++r) {
    const double fd = (coefficient(r, 1e-6) - coefficient(r, -1e-6)) / 2e-6;
    EXPECT_NEAR(Coefficient(op, r * kColumns, 0), fd, 1e-5 * std::max(1.0, std::fabs(fd)));
  }
  // The top row is outside the window: no entries.
  for (int col = 0; col < kColumns; ++col) EXPECT_TRUE(op[col].IsEmpty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// The layered term takes part in a whole run: its values and operator are formed, and
// the run still fits the data better from iteration to iteration.
TEST(CouplingTerms, LayeredTermJoinsARun) {
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 20.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  run.BindEvents();
  run.Settings([](CalcSettings& s) {
    s.LayeredTerm = true;
    s.LayeredTopOffRows = 0;
  });
  run.calc.iterCount = 3;
  run.calc.Invert();
  EXPECT_TRUE(run.messages.Messages().empty());
  const alliter& history = run.calc.IterHistory;
  ASSERT_EQ(history.lists[0].Length(), 3);
  EXPECT_LT(history.lists[0][2].rms, history.lists[0][0].rms);
  EXPECT_FALSE(run.calc.layeredOperator.values.IsEmpty());
  EXPECT_FALSE(run.calc.layeredOperator.columns.IsEmpty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(CouplingTerms, TopAndBottomOffRowsAreLeftOut) {
  ResForwardInvers calc(1);
  calc.cellMap.cellParameter = OwnCellMap();
  calc.cellMap.parameterCells = NumberCellParameters(calc.cellMap.cellParameter);
  CalcSettings s;  // two top rows off by default
  s.CouplingBottomOffRows = 1;
  calc.ApplySettings(s);
  const arofboolM included = calc.CouplingIncludedParameters();
  ASSERT_EQ(included.Length(), kP);
  for (int p = 0; p < kP; ++p) {
    const int row = p / kColumns;
    EXPECT_EQ(included[p], row >= 2 && row < kRows - 1) << "parameter " << p;
  }
  // Their values stay 0 in the run's own call.
  calc.BuildCouplingNeighbours();
  arofdoubleM c;
  calc.CalcCrossGradient(Models([](int x, int) { return x; }, [](int, int z) { return z; }), c);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_NE(c[2 * kColumns + 1], 0.0);
}

}  // namespace
}  // namespace qv
