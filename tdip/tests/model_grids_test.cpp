#include <gtest/gtest.h>

#include <cmath>

#include "numeric/cole_cole.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

// A grid of `columns` x `rows` cells, every cell its own group (column by column).
void CellGroups(ResForwardInversTD& td, int columns, int rows) {
  td.ParamCells = arPoints(columns * rows);
  td.ParamGroup = arofintM(columns * rows);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      td.ParamCells[i * rows + j] = Points{IntPoint{i, j}};
      td.ParamGroup[i * rows + j] = i * rows + j;
    }
  td.CellsPerParam = columns * rows;
}

ararofdoubleM Filled(int columns, int rows, double value) {
  return ararofdoubleM(columns, arofdoubleM(rows, value));
}

// A grid whose cells are distinct: 10 x column + row.
ararofdoubleM Numbered(int columns, int rows) {
  ararofdoubleM g = MakeMatrix<arofdoubleM>(columns, rows);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) g[i][j] = 10.0 * i + j;
  return g;
}

TEST(ParamBounds, AbsoluteLimitsAndPercentAroundTheStartValue) {
  ResForwardInversTD td(1);
  td.ResGrid = {{100.0}, {0.0}};
  td.ChargeGrid = {{0.05}, {0.05}};
  td.TauGrid = Filled(2, 1, 1.0);
  td.ExpGrid = Filled(2, 1, 0.5);
  CellGroups(td, 2, 1);
  td.InvertParam = {true, true, false, false};
  td.ParamLimits[KindResistivity] = {-50.0, -50.0};
  td.LayoutModelVector();
  ASSERT_EQ(td.ParamCount, 4);
  EXPECT_EQ(td.ParamOffsets[KindChargeability], 2);
  td.BuildParamBounds();
  ASSERT_EQ(td.TDParamBounds.Length(), 4);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[0].Lower, 50.0);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[0].Upper, 150.0);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[1].Lower, 0.0);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[1].Upper, 0.0);
  // Chargeability limits are percent, the bounds fractions.
  EXPECT_DOUBLE_EQ(td.TDParamBounds[2].Lower, 0.0);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[2].Upper, 0.3);
  // A relative chargeability limit works on the fraction the grid holds.
  td.ParamLimits[KindChargeability] = {-20.0, 30.0};
  td.BuildParamBounds();
  EXPECT_DOUBLE_EQ(td.TDParamBounds[3].Lower, 0.04);
  EXPECT_DOUBLE_EQ(td.TDParamBounds[3].Upper, 0.3);
}

TEST(ParamBounds, SingleChargeIsOneFactorOfOneWithinATenth) {
  ResForwardInversTD td(1);
  td.ResGrid = Filled(3, 1, 50.0);
  td.ChargeGrid = {{0.1}, {0.2}, {0.3}};
  td.TauGrid = Filled(3, 1, 1.0);
  td.ExpGrid = Filled(3, 1, 0.5);
  CellGroups(td, 3, 1);
  td.InvertParam = {false, true, true, false};
  td.TDSingleCharge = true;
  td.LayoutModelVector();
  ASSERT_EQ(td.ParamCount, 1 + 3);
  EXPECT_EQ(td.ParamOffsets[KindChargeability], 0);
  EXPECT_EQ(td.ParamOffsets[KindTau], 1);
  td.BuildParamBounds();
  td.ModelToVector();
  EXPECT_EQ(td.ModelVector[0], 1.0);
  EXPECT_EQ(td.TDParamBounds[0].Lower, 0.1);
  EXPECT_EQ(td.TDParamBounds[0].Upper, 10.0);
  // The chargeability pattern is kept beside the vector, transformed.
  ASSERT_EQ(td.TDChargeValues.Length(), 3);
  EXPECT_DOUBLE_EQ(td.TDChargeValues[2], ColeColeLogParam(KindChargeability, 0.3));
  EXPECT_DOUBLE_EQ(td.ModelVector[1], 0.0);  // the time constant 1 s on its logarithm
  // The median reference keeps the factor at one.
  const arofdoubleM m0 = td.MedianReference();
  EXPECT_EQ(m0[0], 1.0);
}

TEST(ModelToVector, TakesEachGroupsFirstCellThroughTheTransforms) {
  ResForwardInversTD td(1);
  td.ResGrid = {{10.0, 1000.0}, {100.0, 100.0}};
  td.ChargeGrid = Filled(2, 2, 0.1);
  td.TauGrid = Filled(2, 2, 1.0);
  td.ExpGrid = Filled(2, 2, 0.5);
  // Group 0: cells (0,1) and (0,0); group 1: column 1.
  td.ParamCells = {Points{IntPoint{0, 1}, IntPoint{0, 0}}, Points{IntPoint{1, 0}, IntPoint{1, 1}}};
  td.ParamGroup = {0, 1};
  td.CellsPerParam = 2;
  td.InvertParam = {true, false, false, true};
  td.LayoutModelVector();
  td.ModelToVector();
  ASSERT_EQ(td.ModelVector.Length(), 4);
  EXPECT_DOUBLE_EQ(td.ModelVector[0], std::log(1000.0));
  EXPECT_DOUBLE_EQ(td.ModelVector[1], std::log(100.0));
  EXPECT_DOUBLE_EQ(td.ModelVector[2], std::log(0.5));
}

TEST(AverageGroups, GeometricForResistivityAndTauArithmeticForTheOthers) {
  ResForwardInversTD td(1);
  td.ResGrid = {{10.0, 1000.0}, {7.0, 7.0}};
  td.ChargeGrid = {{0.1, 0.3}, {0.0, 0.0}};
  td.TauGrid = {{0.01, 1.0}, {1.0, 1.0}};
  td.ExpGrid = {{0.2, 0.6}, {0.5, 0.5}};
  td.ParamCells = {Points{IntPoint{0, 0}, IntPoint{0, 1}}, Points{}};  // an empty group too
  td.ParamGroup = {0, 1};
  td.CellsPerParam = 2;
  td.InvertParam = {true, true, true, false};
  td.AverageGroups();
  EXPECT_NEAR(td.ResGrid[0][0], 100.0, 1e-12);
  EXPECT_NEAR(td.ResGrid[0][1], 100.0, 1e-12);
  EXPECT_NEAR(td.ChargeGrid[0][1], 0.2, 1e-15);
  EXPECT_NEAR(td.TauGrid[0][0], 0.1, 1e-15);
  EXPECT_EQ(td.ExpGrid[0][0], 0.2);  // not inverted: kept
  EXPECT_EQ(td.ResGrid[1][0], 7.0);  // outside every group

  // With a single chargeability factor the pattern stays; with the start model as the
  // reference the averaged model becomes it.
  td.ChargeGrid = {{0.1, 0.3}, {0.0, 0.0}};
  td.TDSingleCharge = true;
  td.ReferenceKind = 2;
  td.LayoutModelVector();
  td.AverageGroups();
  EXPECT_EQ(td.ChargeGrid[0][1], 0.3);
  ASSERT_EQ(td.ReferenceModel.Length(), td.ParamCount);
  EXPECT_NEAR(td.ReferenceModel[0], std::log(100.0), 1e-12);
  EXPECT_FALSE(td.ReferenceModel.SharesWith(td.ModelVector));
}

TEST(MedianReference, RobustMeanPerBlockOrTheIterationsStartModel) {
  ResForwardInversTD td(1);
  td.InvertParam = {true, true, false, false};
  td.CellsPerParam = 4;
  td.LayoutModelVector();
  td.ModelVector = {2.0, 2.0, 100.0, 2.0, 0.1, 0.1, 0.1, 0.1};
  const arofdoubleM m0 = td.MedianReference();
  ASSERT_EQ(m0.Length(), 8);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(m0[i], 2.0) << i;  // the outlier dropped
  for (int i = 4; i < 8; ++i) EXPECT_DOUBLE_EQ(m0[i], 0.1) << i;

  // With the window's m0 set to the previous or the start model there is no median: a
  // trial step is measured against the model the iteration started from, not zeros.
  for (int mode : {1, 2}) {
    TDWindowSettings window;
    window.StartModelAsApriori = mode;
    td.ApplyWindowSettings(window);
    td.IterationStartModel = {5.0, 5.0, 5.0, 5.0, 0.2, 0.2, 0.2, 0.2};
    const arofdoubleM start = td.MedianReference();
    ASSERT_EQ(start.Length(), 8);
    EXPECT_EQ(start[0], 5.0);
    EXPECT_EQ(start[7], 0.2);
    EXPECT_FALSE(start.SharesWith(td.IterationStartModel));
  }
}

TEST(ExtendToWholeModel, RepeatsTheEdgeColumnsAndTheLastRow) {
  ResForwardInversTD td(1);
  td.ResGrid = Numbered(3, 2);
  td.ChargeGrid = Numbered(3, 2);
  td.TauGrid = Numbered(3, 2);
  td.ExpGrid = Numbered(3, 2);
  TDWindowSettings window;
  window.EnginePadColumns = -2;  // stored negative: its size counts
  td.ApplyWindowSettings(window);
  td.ColumnBounds = arofdoubleM(3 + 2 * 2 + 1);
  td.RowBounds = arofdoubleM(2 + 2 + 1);
  td.ExtendToWholeModel();
  for (const ararofdoubleM* g : {&td.ResGrid, &td.ChargeGrid, &td.TauGrid, &td.ExpGrid}) {
    ASSERT_EQ(g->Length(), 7);
    const int source[7] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i) {
      ASSERT_EQ((*g)[i].Length(), 4);
      const int rows[4] = {0, 1, 1, 1};
      for (int j = 0; j < 4; ++j) EXPECT_EQ((*g)[i][j], 10.0 * source[i] + rows[j]) << i << j;
    }
  }
}

TEST(ExtendToWholeModel, LeavesAnEmptyGridAndMissingBoundsAlone) {
  ResForwardInversTD td(1);
  td.ColumnBounds = arofdoubleM(5);
  td.RowBounds = arofdoubleM(5);
  td.ExtendToWholeModel();
  EXPECT_TRUE(td.ResGrid.IsEmpty());
  td.ResGrid = Numbered(2, 2);
  td.RowBounds = arofdoubleM(1);  // no rows
  td.ExtendToWholeModel();
  EXPECT_EQ(td.ResGrid.Length(), 2);
}

}  // namespace
}  // namespace qv
