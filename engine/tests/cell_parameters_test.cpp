/*
 * Checks how AssignCellsFromPolygons turns a model grid into numbered inversion parameters. A test
 * sets the model and whatever steers the numbering (cell groups, water level, inversion style, cut
 * polygon, a map handed over), makes the call and compares what it leaves in calc.cellMap. The
 * model, cellFixed and cellBounds are indexed column first, the parameter map and the cut mask row
 * first. In the map, -1 stands for a cell without a parameter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/cell_parameters.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::Grid;
using inversion_testing::GridFromRows;
using inversion_testing::InversionCalc;
using inversion_testing::MapRows;
using Rows = std::vector<std::vector<int>>;

// One entry per model row, from the top: x is the number of neighbouring cells that share a
// parameter, y the layer the row belongs to.
Points Groups(const std::vector<IntPoint>& pairs) {
  return Points::FromVector(pairs);
}

TEST(CellParameters, DefaultGroupsMakeEveryCellItsOwnParameter) {
  InversionCalc f;
  f.calc.model = Grid(10, 4, 100.0);
  f.calc.groupsGiven = false;
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  const CellParameterMap& m = f.calc.cellMap;
  EXPECT_EQ(f.calc.parameterCount, 40);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 10; ++j) {
      const int p = i * 10 + j;  // row by row from the top
      ASSERT_EQ(m.cellParameter[i][j], p);
      // A parameter's cell list holds x as the column and y as the row, the reverse of the index
      // order of cellParameter.
      ASSERT_EQ(m.parameterCells[p].Length(), 1);
      EXPECT_EQ(m.parameterCells[p][0].x, j);
      EXPECT_EQ(m.parameterCells[p][0].y, i);
      EXPECT_EQ(m.parameterPositions[p], p);
      EXPECT_EQ(m.usedParameters[p], p);
    }
  // Without given groups the call writes its own, {1, row}, into cellGroups. A different layer
  // number in each row keeps two rows from merging into one band.
  ASSERT_EQ(f.calc.cellGroups.Length(), 4);
  EXPECT_EQ(f.calc.cellGroups[3].x, 1);
  EXPECT_EQ(f.calc.cellGroups[3].y, 3);
}

TEST(CellParameters, BandsShareParametersAcrossTheirRows) {
  InversionCalc f;
  f.calc.model = Grid(10, 5, 100.0);
  // Three rows of layer 0 in groups of 4, then two rows of layer 1 cell by cell.
  f.calc.cellGroups = Groups({{4, 0}, {4, 0}, {4, 0}, {1, 1}, {1, 1}});
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  const Rows map = MapRows(f.calc.cellMap.cellParameter);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(map[i], (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2}));
  // floor(9/4) + 1 = 3 parameters before; the second band's rows share theirs too.
  EXPECT_EQ(map[3], (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(map[4], map[3]);
  EXPECT_EQ(f.calc.parameterCount, 3 + 10);
  // The first group's cells: rows from the top, columns from the left.
  const Points& first = f.calc.cellMap.parameterCells[0];
  ASSERT_EQ(first.Length(), 12);
  EXPECT_EQ(first[4].x, 0);
  EXPECT_EQ(first[4].y, 1);
}

TEST(CellParameters, OnlyConsecutiveRowsOfALayerFormOneBand) {
  InversionCalc f;
  f.calc.model = Grid(10, 4, 100.0);
  // The last row names layer 0 again, but the row of layer 1 between them has ended the first
  // band. It therefore gets new numbers: after 5 for rows 0 and 1 and 2 for row 2 come 7 .. 11.
  f.calc.cellGroups = Groups({{2, 0}, {2, 0}, {5, 1}, {2, 0}});
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  const Rows map = MapRows(f.calc.cellMap.cellParameter);
  EXPECT_EQ(map[1], (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(map[2], (std::vector<int>{5, 5, 5, 5, 5, 6, 6, 6, 6, 6}));
  EXPECT_EQ(map[3], (std::vector<int>{7, 7, 8, 8, 9, 9, 10, 10, 11, 11}));
}

TEST(CellParameters, WaterBandIsLeftOutUnlessInverted) {
  for (bool invertWater : {false, true}) {
    InversionCalc f;
    CalcSettings s;
    s.InvertWater = invertWater;
    f.Apply(s);
    f.calc.model = Grid(3, 4, 50.0);
    f.calc.waterLevel = 0.0;
    f.calc.waterRows = 2;
    // As the water rows put them in front: one group of 10000 cells, then the ground.
    f.calc.cellGroups = Groups({{10000, 0}, {10000, 0}, {1, 1}, {1, 2}});
    ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
    // w is the expected water entry, g the first ground number. The 10000-cell group is wider than
    // the model, so floor(2 / 10000) + 1 = 1 parameter covers both water rows when they are
    // inverted; the count is then 1 + 6 = 7.
    const int w = invertWater ? 0 : -1, g = invertWater ? 1 : 0;
    EXPECT_EQ(MapRows(f.calc.cellMap.cellParameter),
              (Rows{{w, w, w}, {w, w, w}, {g, g + 1, g + 2}, {g + 3, g + 4, g + 5}}))
        << "invert water " << invertWater;
    EXPECT_EQ(f.calc.parameterCount, invertWater ? 7 : 6);
  }
}

TEST(CellParameters, FixedCellsCloseTheirBoundsOnTheirValue) {
  InversionCalc f;
  f.calc.model = GridFromRows({{10, 20}, {30, 40}});
  f.calc.cellFixed = MakeMatrix<arofboolM>(2, 2);
  f.calc.cellFixed[1][0] = true;  // the cell of value 20
  f.calc.cellBounds = MakeMatrix<arofcomplexM>(2, 2);
  f.calc.cellBounds[0][0] = {1.0, 1000.0};
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  // re and im are the lower and upper bound; setting both to the cell's value leaves it no room to
  // move.
  EXPECT_EQ(f.calc.cellBounds[1][0].re, 20.0);
  EXPECT_EQ(f.calc.cellBounds[1][0].im, 20.0);
  EXPECT_EQ(f.calc.cellBounds[0][0].im, 1000.0);
}

TEST(CellParameters, LabelBlocksFindsEdgeConnectedPatchesOfEqualValue) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> model;
    int blocks;
    Rows map;  // as LabelBlocks numbers them: columns from the left
  };
  // The third case shows that cells are matched by a code of their value, not by their difference:
  // ln 101 is only 0.00995 above ln 100, yet 101 starts a new block, while 100.4, 0.004 above,
  // joins. Zeros, which have no logarithm, still form an ordinary block.
  const std::vector<Case> cases = {
      {"two separate patches on a background",
       {{100, 300, 300, 100, 100, 100},
        {100, 300, 300, 100, 100, 100},
        {100, 100, 100, 100, 300, 100},
        {100, 100, 100, 100, 300, 100}},
       3,
       {{0, 1, 1, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 2, 0}}},
      {"cells touching at a corner only stay apart", {{300, 100}, {100, 300}}, 4, {{0, 2}, {1, 3}}},
      {"values within 0.01 in ln share a code", {{100, 100.4}, {101, 101}}, 2, {{0, 0}, {1, 1}}},
      {"chargeabilities with zeros",
       {{0, 0, 0}, {5, 5, 0}, {5, 5, 0}},
       2,
       {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}}},
      {"a no-value cell forms no block", {{10, NoValue}, {10, 10}}, 1, {{0, -1}, {0, 0}}},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    f.calc.model = GridFromRows(tc.model);
    EXPECT_EQ(f.calc.LabelBlocks(), tc.blocks) << tc.what;
    EXPECT_EQ(MapRows(f.calc.cellMap.cellParameter), tc.map) << tc.what;
  }
}

TEST(CellParameters, BlockInversionOfOneBlockWarnsWhileRunning) {
  for (bool busy : {false, true}) {
    InversionCalc f;
    f.calc.model = Grid(4, 3, 100.0);
    f.calc.inversionStyle = 3;
    f.calc.busy = busy;
    // A uniform model is a single block. The call still succeeds with one parameter; a running
    // inversion (busy) also reports it.
    ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
    EXPECT_EQ(f.calc.parameterCount, 1);
    EXPECT_EQ(f.messages.Count("No blocks/polygons assigned!"), busy ? 1 : 0);
  }
}

TEST(CellParameters, PolygonRasterGoesBelowTheWaterRows) {
  InversionCalc f;
  CalcSettings s;
  s.PolygonChartVisible = true;
  f.Apply(s);
  f.calc.model = Grid(3, 4, 100.0);
  f.calc.inversionStyle = 3;
  f.calc.waterLevel = 0.0;
  f.calc.waterSurface = 0.0;
  f.calc.waterRows = 2;
  // The section's raster has no water rows: polygons 1 and 2 on background 0.
  f.host.raster = ararofintM{arofintM{0, 1, 1}, arofintM{0, 0, 2}};
  // Raster row 0 lands on model row 2, below the two water rows. Background 0 becomes -1 and
  // polygon n becomes parameter n - 1. The model is uniform, so two parameters can only come from
  // the raster, not from equal-value blocks.
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  EXPECT_EQ(MapRows(f.calc.cellMap.cellParameter),
            (Rows{{-1, -1, -1}, {-1, -1, -1}, {-1, 0, 0}, {-1, -1, 1}}));
  EXPECT_EQ(f.calc.parameterCount, 2);
}

// A line of 10 columns (x 0 .. 10) and 3 rows (depth lines 0, 1, 2, 3); the cut
// polygon covers the centres of columns 2 .. 6 in the top row only.
InversionCalc* CutFixture(InversionCalc& f, bool group) {
  CalcSettings s;
  s.CuttingAngle = 30.0;
  s.Groupcells1 = group;
  s.SectionXNodes = arofdoubleM{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  f.Apply(s);
  f.calc.model = Grid(10, 3, 100.0);
  f.host.depths = arofdoubleM{0, 1, 2, 3};
  // Column centres lie at 0.5 .. 9.5, row centres at 0.5, 1.5 and 2.5. The x range 2.2 .. 7.2
  // takes 2.5 .. 6.5, and the depth limit 1.2 takes 0.5 but not 1.5.
  f.host.cutPolygon = arofcomplexM{{2.2, -0.5}, {7.2, -0.5}, {7.2, 1.2}, {2.2, 1.2}, {2.2, -0.5}};
  return &f;
}

TEST(CellParameters, CutOffCellsJoinTheEdgeParametersOfTheirRow) {
  InversionCalc f;
  CutFixture(f, true);
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  // Top row: 0 1 | 2..6 inside | 7 8 9; outside cells take the edge parameter of their
  // side. Rows wholly outside become one parameter each. The renumbering closes the gaps.
  EXPECT_EQ(MapRows(f.calc.cellMap.cellParameter), (Rows{{0, 0, 1, 2, 3, 4, 5, 6, 6, 6},
                                                         {7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
                                                         {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}}));
  // The top row has 2 edge parameters and 5 inside cells, the lower rows one each: 7 + 2 = 9.
  // Positions equal to the numbers show that no gap is left.
  EXPECT_EQ(f.calc.parameterCount, 9);
  for (int p = 0; p < 9; ++p) EXPECT_EQ(f.calc.cellMap.parameterPositions[p], p);
  const ararofboolM& inside = f.calc.cellMap.insideCut;
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(inside[0][j], j >= 2 && j <= 6) << j;
    EXPECT_FALSE(inside[1][j]);
  }
}

TEST(CellParameters, CutWithoutGroupingOnlyFillsTheMask) {
  InversionCalc f;
  CutFixture(f, false);
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  EXPECT_EQ(f.calc.parameterCount, 30);
  EXPECT_TRUE(f.calc.cellMap.insideCut[0][4]);
  EXPECT_FALSE(f.calc.cellMap.insideCut[0][8]);
  // A whole-model run makes no cut: the mask keeps what it held.
  f.calc.WholeModel = true;
  // A polygon of fewer than 2 points counts a point as inside, as the last test checks. Remaking
  // the mask with InsideCutPolygon from this empty one would turn column 8 to true, so false shows
  // that the mask was left alone.
  f.host.cutPolygon = arofcomplexM{};
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  EXPECT_FALSE(f.calc.cellMap.insideCut[0][8]);
}

TEST(CellParameters, HandedOverMapIsOnlyRenumbered) {
  InversionCalc f;
  CalcSettings s;
  s.QuietInversion = true;  // a window of a windowed inversion
  f.Apply(s);
  f.calc.model = Grid(2, 3, 100.0);
  f.calc.waterLevel = 0.0;  // under water, water not inverted: the map stays as given
  // 5, 7 and 9 close up to 0, 1 and 2, both cells of 5 keep sharing, and -1 stays outside the
  // numbering.
  f.calc.cellMap.cellParameter = ararofintM{arofintM{-1, -1}, arofintM{5, 5}, arofintM{7, 9}};
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  EXPECT_EQ(MapRows(f.calc.cellMap.cellParameter), (Rows{{-1, -1}, {0, 0}, {1, 2}}));
  EXPECT_EQ(f.calc.parameterCount, 3);
}

TEST(CellParameters, UnfitInputsAreRefusedWithAMessage) {
  struct Case {
    const char* what;
    void (*setUp)(InversionCalc&);
  };
  const std::vector<Case> cases = {
      {"handed-over map of another size",
       [](InversionCalc& f) {
         CalcSettings s;
         s.QuietInversion = true;
         f.Apply(s);
         f.calc.cellMap.cellParameter = ararofintM{arofintM{0, 1, 2}};
       }},
      {"handed-over map with an entry below -1",
       [](InversionCalc& f) {
         CalcSettings s;
         s.QuietInversion = true;
         f.Apply(s);
         f.calc.cellMap.cellParameter = ararofintM{arofintM{0, 1}, arofintM{-4, 2}, arofintM{3, 3}};
       }},
      {"a layer group of 0 cells",
       [](InversionCalc& f) {
         f.calc.cellGroups = Groups({{1, 0}, {0, 1}, {1, 2}});
       }},
      {"columns of different lengths", [](InversionCalc& f) { f.calc.model[1].SetLength(2); }},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    f.calc.model = Grid(2, 3, 100.0);
    // This runs after the model is in place because the last case shortens one of its columns.
    tc.setUp(f);
    EXPECT_FALSE(f.calc.AssignCellsFromPolygons()) << tc.what;
    EXPECT_EQ(f.messages.Messages().size(), 1u) << tc.what;
  }
}

TEST(CellParameters, BlockExtentAndCutPolygonTest) {
  const ararofintM map{arofintM{0, 0, 1}, arofintM{0, 0, 1}, arofintM{2, 2, 2}};
  const BlockBounds b = BlockExtent(map, 1, 1);
  EXPECT_EQ(b.firstRow, 0);
  EXPECT_EQ(b.lastRow, 1);
  EXPECT_EQ(b.firstColumn, 0);
  EXPECT_EQ(b.lastColumn, 1);
  // The arguments are row, then column: cell (2, 0) belongs to block 2, which fills the bottom
  // row. Swapped, they would pick block 1 with firstRow 0.
  const BlockBounds c = BlockExtent(map, 2, 0);
  EXPECT_EQ(c.lastColumn, 2);
  EXPECT_EQ(c.firstRow, 2);

  // The outline is not closed here, unlike the fixture's, so the edge back to the first point is
  // implied. A point 1e-11 outside the corner still counts as inside, which needs a small
  // tolerance.
  const arofcomplexM square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_TRUE(InsideCutPolygon(square, 1.0, 1.0));
  EXPECT_FALSE(InsideCutPolygon(square, 3.0, 1.0));
  EXPECT_TRUE(InsideCutPolygon(square, 2.0 + 1e-11, 2.0));        // at a vertex
  EXPECT_TRUE(InsideCutPolygon(arofcomplexM{{5, 5}}, 0.0, 0.0));  // fewer than 2 points

  arofintM list{4, 9};
  EXPECT_EQ(IndexOfOrAppend(list, 9), 1);
  EXPECT_EQ(IndexOfOrAppend(list, 2), 2);
  EXPECT_EQ(list.Length(), 3);
}

}  // namespace
}  // namespace qv
