#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/flatness_filter.h"
#include "engine/tests/inversion_test_support.h"

// Cell maps of unit square cells and checks of the flatness filter, for the tests of the
// filter and of the model term.
namespace qv::regularisation_testing {

using CellRows = std::vector<std::vector<int>>;

// columns x rows cells, each its own parameter (numbered row by row).
inline CellRows SingleCells(int columns, int rows) {
  CellRows out(rows, std::vector<int>(columns));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) out[r][c] = r * columns + c;
  return out;
}

// Unit cells (x lines 0, 1, ..., depth lines 0, 1, ...) and the parameter map written as
// it looks ([row][column]; any labels, -1 for no parameter), numbered by first appearance
// as the cell assignment does. `settings` stay applied; flatness ratio 1, no depth
// factor, no surface layers.
inline void LoadCells(inversion_testing::InversionCalc& f, const CellRows& rows,
                      CalcSettings settings = {}) {
  ResForwardInvers& calc = f.calc;
  const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows[0].size());
  calc.model = inversion_testing::Grid(c, r, 100.0);
  calc.gridX = arofdoubleM(c + 1);
  for (int i = 0; i <= c; ++i) calc.gridX[i] = i;
  calc.gridDepth = arofdoubleM(r + 1);
  for (int i = 0; i <= r; ++i) calc.gridDepth[i] = i;
  calc.nodeX = calc.gridX.Clone();
  calc.nodeDepth = calc.gridDepth.Clone();
  calc.cellMap.cellParameter = MakeMatrix<arofintM>(r, c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) calc.cellMap.cellParameter[i][j] = rows[i][j];
  // A handed-over map is only renumbered.
  CalcSettings quiet = settings;
  quiet.QuietInversion = true;
  f.Apply(quiet);
  ASSERT_TRUE(calc.AssignCellsFromPolygons());
  f.Apply(settings);
  calc.flatnessRatio = 1.0;
  calc.alpha = 0.0;
  calc.reducedTopRows = 0;
}

// The driver's edge flags: parameters with a cell in the first or last column or the
// last row.
inline void MarkBorderCells(ResForwardInvers& calc) {
  const ararofintM& map = calc.cellMap.cellParameter;
  calc.BorderCells = arofboolM(calc.cellMap.parameterCells.Length(), false);
  for (int r = 0; r < map.Length(); ++r)
    for (int c = 0; c < map[r].Length(); ++c)
      if (map[r][c] != NoParameter && (c == 0 || c == map[r].High() || r == map.High()))
        calc.BorderCells[map[r][c]] = true;
}

// The links of row `row` to `col`.
inline std::vector<FilterLink> Links(const ResForwardInvers& calc, int row, int col) {
  std::vector<FilterLink> out;
  for (const FilterLink& link : calc.FlatnessFilter[row])
    if (link.Col == col) out.push_back(link);
  return out;
}

inline int LinkCount(const ResForwardInvers& calc) {
  int n = 0;
  for (const arFilterLink& row : calc.FlatnessFilter) n += row.Length();
  return n;
}

// Every link sits in its owner's row, has a kind the model term sums, a positive weight,
// no copy, and exactly one opposite link of equal weight and the mirrored kind.
inline void ExpectMirroredPairs(const ResForwardInvers& calc) {
  const bool diagonal = calc.Settings().Diagonalflatnessfilter1;
  const int kinds = LinkDirectionCount(calc.modelNorm, diagonal);
  const int own = diagonal ? 4 : 2;
  const arfilt& filter = calc.FlatnessFilter;
  for (int i = 0; i < filter.Length(); ++i)
    for (const FilterLink& link : filter[i]) {
      SCOPED_TRACE(testing::Message()
                   << "link " << i << " -> " << link.Col << " kind " << link.Kind);
      EXPECT_EQ(link.Row, i);
      ASSERT_GE(link.Col, 0);
      ASSERT_LT(link.Col, filter.Length());
      EXPECT_GE(link.Kind, 1);
      EXPECT_LE(link.Kind, kinds);
      EXPECT_GT(link.Weight, 0.0);
      int copies = 0, opposite = 0;
      for (const FilterLink& other : filter[i])
        if (other.Col == link.Col && other.Kind == link.Kind) ++copies;
      EXPECT_EQ(copies, 1);
      std::int32_t back = link.Kind;
      if (calc.modelNorm == ModelNormL0) back = link.Kind > own ? link.Kind - own : link.Kind + own;
      for (const FilterLink& other : filter[link.Col])
        if (other.Col == i && other.Kind == back && other.Weight == link.Weight) ++opposite;
      EXPECT_EQ(opposite, 1);
    }
}

}  // namespace qv::regularisation_testing
