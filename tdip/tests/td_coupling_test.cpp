/*
 * Checks the coupling terms between the sections of a model on grids small enough to count
 * neighbours by hand. A grid of group numbers goes through Layout, which derives the neighbour
 * lists that the value and row functions then read. The analytic rows are held against central
 * differences of the values, and the sparse products against dense ones formed in the test. Model
 * vectors are stored block after block, so group i of block b sits at b * g + i, except in the
 * single-charge layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tdip/td_coupling.h"
#include "tdip/td_inversion_terms.h"

namespace qv {
namespace {

// A grid of columns x rows cells, every cell its own group (numbered column by column).
ararofintM OwnGroups(int columns, int rows) {
  ararofintM grid(columns);
  for (int c = 0; c < columns; ++c) {
    grid[c].SetLength(rows);
    for (int r = 0; r < rows; ++r) grid[c][r] = c * rows + r;
  }
  return grid;
}

// Inside, SingleCharge and ChargeValues keep their defaults here; a test that needs margins or a
// single charge sets them on the returned layout before it asks for values or rows.
CouplingLayout Layout(const ararofintM& grid, int groups, int blocks) {
  CouplingLayout l;
  l.Groups = groups;
  l.ActiveBlocks = blocks;
  l.Neighbours = BuildGroupNeighbours(grid, groups);
  return l;
}

TEST(TDCoupling, NeighbourListsOfMultiCellGroups) {
  // Groups:  column 0: 0 0 1   column 1: 2 2 1   column 2: -1 2 1 (rows top to bottom).
  ararofintM grid(3);
  grid[0] = arofintM{0, 0, 1};
  grid[1] = arofintM{2, 2, 1};
  grid[2] = arofintM{-1, 2, 1};
  const auto nb = BuildGroupNeighbours(grid, 3);
  // Both cells of group 0 meet group 2 on their right, yet the list names it once.
  EXPECT_EQ(nb[0].Right, std::vector<int>{2});
  EXPECT_EQ(nb[0].Below, std::vector<int>{1});
  EXPECT_TRUE(nb[1].Right.empty());  // its own cells and the edge only
  EXPECT_TRUE(nb[1].Below.empty());
  EXPECT_TRUE(nb[2].Right.empty());  // -1 and itself are left out
  // Group 2 lies above group 1 in columns 1 and 2, and again one entry results.
  EXPECT_EQ(nb[2].Below, std::vector<int>{1});
}

TEST(TDCoupling, CrossGradientOfColumnAgainstRowSections) {
  const int columns = 4, rows = 3, g = columns * rows;
  const ararofintM grid = OwnGroups(columns, rows);
  const CouplingLayout l = Layout(grid, g, 2);
  arofdoubleM model(2 * g, 0.0);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      model[c * rows + r] = c;      // a: column index
      model[g + c * rows + r] = r;  // b: row index
    }
  const arofdoubleM q = CrossGradientValues(l, model);
  ASSERT_EQ(q.Length(), g);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      const bool edge = c == columns - 1 || r == rows - 1;
      // The sign convention is fixed here: a rises by 1 to the right and b by 1 downwards, and
      // their product enters with a minus. A cell in the last column or row lacks one of the two
      // neighbours, so its value is 0.
      EXPECT_EQ(q[c * rows + r], edge ? 0.0 : -1.0) << c << "," << r;
    }
  // Constant sections, and a single active parameter.
  EXPECT_EQ(MeanAbs(CrossGradientValues(l, arofdoubleM(2 * g, 3.0))), 0.0);
  // One block makes no pair, so there are no values even though the model still holds two blocks.
  EXPECT_EQ(CrossGradientValues(Layout(grid, g, 1), model).Length(), 0);
  EXPECT_TRUE(CouplingNormalRows(CrossGradientRows(Layout(grid, g, 1), model))[0].empty());
}

// The dense coupling derivative by central differences of the values.
std::vector<std::vector<double>> DifferenceJacobian(const CouplingLayout& l,
                                                    const arofdoubleM& model) {
  const int rowsCount = l.RowCount();
  std::vector<std::vector<double>> j(rowsCount, std::vector<double>(model.Length(), 0.0));
  for (int p = 0; p < model.Length(); ++p) {
    // Arrays share their storage when assigned: copy the values.
    const std::vector<double> values(model.begin(), model.end());
    arofdoubleM up = arofdoubleM::FromVector(values), down = arofdoubleM::FromVector(values);
    const double h = 1e-5;
    // Only parameter p moves, so the quotient below fills column p of the matrix, one entry per
    // coupling row.
    up[p] += h;
    down[p] -= h;
    const arofdoubleM qu = CrossGradientValues(l, up), qd = CrossGradientValues(l, down);
    for (int r = 0; r < rowsCount; ++r) j[r][p] = (qu[r] - qd[r]) / (2 * h);
  }
  return j;
}

TEST(TDCoupling, DerivativeAndNormalRowsMatchDenseForms) {
  // Groups of two cells, irregular values, three blocks (two pairs), margins cutting
  // the first row; and the single-charge layout with a fixed reference.
  ararofintM grid(4);
  grid[0] = arofintM{0, 0, 1, 2};
  grid[1] = arofintM{3, 4, 4, 2};
  grid[2] = arofintM{3, 5, 6, 6};
  grid[3] = arofintM{7, 5, 7, 8};
  const int g = 9;
  for (bool single : {false, true}) {
    CouplingLayout l = Layout(grid, g, 3);
    CouplingMargins margins;
    margins.FirstRow = 1;
    l.Inside = GroupsInsideMargins(grid, g, margins);
    // Group 0 has cells in rows 0 and 1; its cell in the cut row is enough to put it outside.
    // Group 4 lies in rows 1 and 2 and stays inside.
    EXPECT_FALSE(l.Inside[0]);
    EXPECT_TRUE(l.Inside[4]);
    l.SingleCharge = single;
    // With g = 9 this is 19 parameters for the single charge, the scale at index 0 and two blocks
    // after it, against 27 for three full blocks.
    const int n = single ? 1 + 2 * g : 3 * g;
    arofdoubleM model(n, 0.0);
    for (int i = 0; i < n; ++i) model[i] = std::sin(1.7 * i + 0.3) * (1 + i % 3);
    if (single) {
      l.ChargeValues.SetLength(g);
      // These values belong to the layout and not to the model, so DifferenceJacobian holds them
      // fixed and no column stands for them.
      for (int i = 0; i < g; ++i) l.ChargeValues[i] = std::cos(0.9 * i);
    }
    const auto cols = CrossGradientRows(l, model);
    ASSERT_EQ(static_cast<int>(cols.size()), n);
    const auto j = DifferenceJacobian(l, model);
    std::vector<std::vector<double>> sparse(l.RowCount(), std::vector<double>(n, 0.0));
    for (int p = 0; p < n; ++p)
      for (const TDCouplingEntry& e : cols[p]) sparse[e.Index][p] += e.Value;
    for (int r = 0; r < l.RowCount(); ++r)
      for (int p = 0; p < n; ++p)
        EXPECT_NEAR(sparse[r][p], j[r][p], 1e-6) << single << " row " << r << " p " << p;
    if (single) {
      EXPECT_TRUE(cols[0].empty());  // the scale is not coupled
    }

    // C^T z, and C^T C formed densely.
    arofdoubleM z(l.RowCount(), 0.0);
    for (int r = 0; r < z.Length(); ++r) z[r] = 0.5 - 0.1 * r;
    const arofdoubleM ctz = CouplingProduct(cols, z);
    const auto normal = CouplingNormalRows(cols);
    for (int p = 0; p < n; ++p) {
      double s = 0.0;
      for (int r = 0; r < l.RowCount(); ++r) s += sparse[r][p] * z[r];
      EXPECT_NEAR(ctz[p], s, 1e-12);
      std::vector<double> row(n, 0.0);
      for (const TDCouplingEntry& e : normal[p]) row[e.Index] += e.Value;
      // The comparison runs over the full row, so a normal row must hold the entries on both sides
      // of the diagonal, not one triangle.
      for (int k = 0; k < n; ++k) {
        double d = 0.0;
        for (int r = 0; r < l.RowCount(); ++r) d += sparse[r][p] * sparse[r][k];
        EXPECT_NEAR(row[k], d, 1e-10) << p << "," << k;
      }
    }
  }
}

TEST(TDCoupling, SparseEntriesSumAndSkipZero) {
  TDCouplingList list;
  AddSparseEntry(list, 3, 0.0);
  EXPECT_TRUE(list.empty());
  AddSparseEntry(list, 3, 1.5);
  AddSparseEntry(list, 1, 2.0);
  AddSparseEntry(list, 3, -0.5);
  ASSERT_EQ(list.size(), 2u);
  // Entries stay in the order in which their index first came, 3 before 1, so the list is not
  // sorted; 1.5 and -0.5 merge into 1.0.
  EXPECT_EQ(list[0].Index, 3);
  EXPECT_DOUBLE_EQ(list[0].Value, 1.0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TDCoupling, CorrelationCriterion) {
  const int g = 6;
  const ararofintM grid = OwnGroups(3, 2);
  CouplingLayout l = Layout(grid, g, 3);
  arofdoubleM model(3 * g, 0.0);
  for (int i = 0; i < g; ++i) {
    model[i] = i;                      // reference
    model[g + i] = -2.0 * i + 1.0;     // perfectly (anti-)correlated
    // The values 0, 1, 0, 1, 0, 1 against 0..5 have a correlation of 1.5 / sqrt(17.5 * 1.5), about
    // 0.29, so the criterion must fall strictly between its ends.
    model[2 * g + i] = (i % 2) * 1.0;  // partly
  }
  const arofdoubleM v = CorrelationValues(l, model);
  ASSERT_EQ(v.Length(), 2);
  EXPECT_NEAR(v[0], 0.0, 1e-12);
  EXPECT_GT(v[1], 0.0);
  EXPECT_LT(v[1], 1.0);
  // Constant sections: 0, and no rows.
  const arofdoubleM flat(3 * g, 2.0);
  EXPECT_EQ(CorrelationValues(l, flat)[1], 0.0);
  for (const TDCouplingList& c : CorrelationRows(l, flat)) EXPECT_TRUE(c.empty());
  // The rows are the derivative of the values.
  const auto cols = CorrelationRows(l, model);
  for (int p = 0; p < model.Length(); ++p) {
    const std::vector<double> values(model.begin(), model.end());
    // If up and down shared storage, the two steps would cancel and the difference would be 0.
    arofdoubleM up = arofdoubleM::FromVector(values), down = arofdoubleM::FromVector(values);
    up[p] += 1e-6;
    down[p] -= 1e-6;
    const double fd = (CorrelationValues(l, up)[1] - CorrelationValues(l, down)[1]) / 2e-6;
    double row = 0.0;
    for (const TDCouplingEntry& e : cols[p])
      if (e.Index == 1) row += e.Value;
    EXPECT_NEAR(row, fd, 1e-5) << p;
  }
}

}  // namespace
}  // namespace qv
