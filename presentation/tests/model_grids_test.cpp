/*
 * Small grids with results that can be worked out by hand are used to check how cell values become
 * node values, how derived grids are fetched or recomputed, and how the models of several channels
 * are summarised. Grids are indexed by column, then by row, and n cells in a direction have n + 1
 * nodes. Input of the wrong shape is expected to give an empty grid or false. For the derived
 * grids a fake host counts its computations while scripted messages answer the questions, so a
 * test can tell a kept grid from a new one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataio/raw_import.h"
#include "platform/messages.h"
#include "presentation/derived_quantity.h"
#include "presentation/node_grids.h"
#include "presentation/summary_grids.h"

namespace qv {
namespace {

// The inner lists are columns, so Grid({{10}, {1000}}) is two cells side by side and Grid({{10,
// 1000}}) two on top of each other. Columns may differ in length, which the tests use to build
// ragged grids.
ararofdoubleM Grid(std::initializer_list<std::initializer_list<double>> columns) {
  ararofdoubleM grid;
  for (const auto& column : columns) grid.Append(arofdoubleM(column));
  return grid;
}

TEST(CellsToNodes, ASingleCellGivesFourNodesOfItsValue) {
  const ararofdoubleM nodes =
      CellsToNodes(Grid({{7.0}}), arofdoubleM{0, 3}, arofdoubleM{0, 2}, true);
  ASSERT_EQ(nodes.Length(), 2);
  for (const arofdoubleM& column : nodes) {
    ASSERT_EQ(column.Length(), 2);
    for (double v : column) EXPECT_NEAR(v, 7.0, 1e-12);
  }
}

TEST(CellsToNodes, AreaWeightedMeansGeometricOrArithmetic) {
  // Two cells side by side of equal area: 10 and 1000.
  const ararofdoubleM cells = Grid({{10.0}, {1000.0}});
  const arofdoubleM x{0, 1, 2}, z{0, 1};
  ararofdoubleM nodes = CellsToNodes(cells, x, z, true);
  // With the flag set the mean is taken in logarithms: equal areas of 10 and 1000 give 100.
  // Without it the same node gets 505.
  EXPECT_NEAR(nodes[1][0], 100.0, 1e-9);
  EXPECT_NEAR(nodes[1][1], 100.0, 1e-9);
  EXPECT_NEAR(nodes[0][0], 10.0, 1e-9);  // a corner takes its one cell
  EXPECT_NEAR(nodes[2][1], 1000.0, 1e-9);
  nodes = CellsToNodes(cells, x, z, false);
  EXPECT_NEAR(nodes[1][0], 505.0, 1e-9);
  // Unequal areas: the wider cell weighs more (3 : 1).
  nodes = CellsToNodes(cells, arofdoubleM{0, 3, 4}, z, false);
  // The cells are 3 and 1 wide, so the node takes (30 + 1000) / 4 = 257.5.
  EXPECT_NEAR(nodes[1][0], (3 * 10.0 + 1 * 1000.0) / 4, 1e-9);
  nodes = CellsToNodes(cells, arofdoubleM{0, 3, 4}, z, true);
  // The same weights in logarithms give 10 to the power (3 * 1 + 1 * 3) / 4 = 1.5, about 31.6.
  EXPECT_NEAR(nodes[1][0], std::exp((3 * std::log(10.0) + std::log(1000.0)) / 4), 1e-9);
  // Unweighted, as the overlay of the second parameter averages.
  nodes = CellsToNodesUnweighted(cells, false);
  EXPECT_NEAR(nodes[1][0], 505.0, 1e-9);
}

TEST(CellGridToNodes, CornersRepeatTheirCellEdgesAverageTheirTwoCells) {
  // 3 columns of 2 cells; 10 and 1000 side by side in the first row.
  const ararofdoubleM cells = Grid({{10.0, 4.0}, {1000.0, 16.0}, {1.0, 9.0}});
  ararofdoubleM nodes;
  CellGridToNodes(cells, true, nodes);
  ASSERT_EQ(nodes.Length(), 4);
  ASSERT_EQ(nodes[0].Length(), 3);
  EXPECT_NEAR(nodes[0][0], 10.0, 1e-9);  // corners: their one cell
  EXPECT_NEAR(nodes[3][2], 9.0, 1e-9);
  EXPECT_NEAR(nodes[0][2], 4.0, 1e-9);
  EXPECT_NEAR(nodes[1][0], 100.0, 1e-9);                  // top edge between 10 and 1000, geometric
  EXPECT_NEAR(nodes[0][1], std::sqrt(10.0 * 4.0), 1e-9);  // left edge
  // An inside node takes all four cells around it: the fourth root of 640000, about 28.3.
  EXPECT_NEAR(nodes[1][1], std::pow(10.0 * 4.0 * 1000.0 * 16.0, 0.25), 1e-9);  // inside
  CellGridToNodes(cells, false, nodes);
  EXPECT_NEAR(nodes[1][0], 505.0, 1e-9);
  EXPECT_NEAR(nodes[2][1], (1000.0 + 16.0 + 1.0 + 9.0) / 4, 1e-9);
  // A ragged grid gives no nodes.
  CellGridToNodes(Grid({{1.0}, {2.0, 3.0}}), false, nodes);
  // nodes was filled by the calls before, so it must be cleared when the grid is refused, not
  // merely left alone.
  EXPECT_TRUE(nodes.IsEmpty());
}

TEST(CellsToNodes, AGridThatDoesNotFitTheNodesGivesNothing) {
  // Two columns need three x nodes and only two are given. The next case has enough nodes but
  // columns of unequal length.
  EXPECT_TRUE(
      CellsToNodes(Grid({{1.0}, {2.0}}), arofdoubleM{0, 1}, arofdoubleM{0, 1}, false).IsEmpty());
  EXPECT_TRUE(
      CellsToNodes(Grid({{1.0}, {2.0, 3.0}}), arofdoubleM{0, 1, 2}, arofdoubleM{0, 1}, false)
          .IsEmpty());
  EXPECT_TRUE(CellsToNodes({}, {}, {}, false).IsEmpty());
}

TEST(Createlar, PadsTheCellsByOneOnEverySideWithCentredLists) {
  // Three columns of two rows: cell (i, j) = 10 i + j.
  const ararofdoubleM cells = Grid({{0, 1}, {10, 11}, {20, 21}});
  const arofdoubleM x{0, 2, 6, 10}, z{0, 1, 3}, surface{1, 2, 3, 5};
  ararofdoubleM grid;
  arofdoubleM top, zs, xs;
  ASSERT_TRUE(createlar(cells, x, z, surface, grid, top, zs, xs));
  ASSERT_EQ(grid.Length(), 5);
  for (const arofdoubleM& column : grid) EXPECT_EQ(column.Length(), 4);
  // The first and last entries are the ends of the mesh and those between are cell centres: 0,
  // then 1, 4 and 8, then 10. Three columns thus become five.
  EXPECT_TRUE(SameValues(xs, arofdoubleM{0, 1, 4, 8, 10}));
  EXPECT_TRUE(SameValues(zs, arofdoubleM{0, 0.5, 2, 3}));
  // The surface is treated the same way: the end nodes keep 1 and 5, and each centre takes the
  // mean of its two nodes, such as (3 + 5) / 2 = 4.
  EXPECT_TRUE(SameValues(top, arofdoubleM{1, 1.5, 2.5, 4, 5}));
  EXPECT_TRUE(SameValues(grid[0], arofdoubleM{0, 0, 1, 1}));  // the edge cells repeated outward
  EXPECT_TRUE(SameValues(grid[2], arofdoubleM{10, 10, 11, 11}));
  EXPECT_TRUE(SameValues(grid[4], arofdoubleM{20, 20, 21, 21}));
  EXPECT_FALSE(createlar(cells, arofdoubleM{0, 1}, z, surface, grid, top, zs, xs));
}

// A calculation object whose grids are set by the test.
class FakeDerivedHost : public DerivedQuantityHost {
 public:
  // stored is what the host holds at the moment, and computed is what its next computation will
  // put there. Giving them different values shows which one a test received.
  ararofdoubleM stored;
  ararofdoubleM computed;
  int computations = 0;
  int resets = 0;
  ararofdoubleM StoredGrid(std::int32_t) const override { return stored; }
  void CalcSensitivitySection() override {
    ++computations;
    stored = computed;
  }
  // Shares its counter with the sensitivity run, so computations counts runs of either kind.
  void getdoiindexes() override {
    ++computations;
    stored = computed;
  }
  void ResetSensitivity() override { ++resets; }
  void PrepareCalculation() override {}
};

ararofdoubleM Filled(int columns, int rows, double value) {
  ararofdoubleM grid(columns);
  for (arofdoubleM& column : grid) column = arofdoubleM(rows, value);
  return grid;
}

TEST(ObtainDerivedGrid, RecomputesAStaleGridWithoutAskingAndAFittingOneOnRequest) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  FakeDerivedHost host;
  host.stored = Filled(3, 3, 1.0);  // the mesh changed: 4 x 3 nodes now
  host.computed = Filled(4, 3, 2.0);
  ararofdoubleM grid;
  // The stored grid has 3 columns where 4 are wanted. It could not be shown anyway, so it is
  // computed anew without a question, and the message log stays empty.
  ASSERT_TRUE(ObtainDerivedGrid(host, derivedkind::Sensitivity, 4, 3, grid));
  EXPECT_EQ(host.computations, 1);
  EXPECT_TRUE(messages.Log().empty());
  EXPECT_EQ(grid[3][2], 2.0);

  // The same mesh: the user is asked; No keeps the grid.
  host.computed = Filled(4, 3, 3.0);
  // Answers are queued before the call that asks for them. The computed grid now holds 3, so a
  // recomputation in spite of No would change the 2 expected below.
  messages.AnswerNext(platform::Answer::No);
  ASSERT_TRUE(ObtainDerivedGrid(host, derivedkind::Quality, 4, 3, grid));
  EXPECT_EQ(messages.Count("Recalculate Quality?"), 1);
  EXPECT_EQ(host.computations, 1);
  EXPECT_EQ(grid[0][0], 2.0);
  messages.AnswerNext(platform::Answer::Yes);
  ASSERT_TRUE(ObtainDerivedGrid(host, derivedkind::Sensitivity, 4, 3, grid));
  EXPECT_EQ(messages.Count("Recalculate Sensitivity?"), 1);
  EXPECT_EQ(grid[0][0], 3.0);
}

TEST(ObtainDerivedGrid, TheDOIAsksBeforeItsLongRunAndStopsOnNo) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  FakeDerivedHost host;
  host.computed = Filled(4, 3, 5.0);
  ararofdoubleM grid;
  messages.AnswerNext(platform::Answer::No);
  // Nothing is stored yet, so a computation is needed, and this one asks first. No ends the call
  // with false, no computation and one reset of the sensitivity.
  EXPECT_FALSE(ObtainDerivedGrid(host, derivedkind::DOIIndex, 4, 3, grid));
  EXPECT_EQ(host.computations, 0);
  EXPECT_EQ(host.resets, 1);
  EXPECT_EQ(messages.Count("It is takes same time as two inversions, continue?"), 1);
  messages.AnswerNext(platform::Answer::Yes);
  EXPECT_TRUE(ObtainDerivedGrid(host, derivedkind::DOIIndex, 4, 3, grid));
  EXPECT_EQ(grid[1][1], 5.0);
  messages.AnswerNext(platform::Answer::No);
  // Once a fitting grid exists, No only declines the recalculation: the call still succeeds with
  // the grid it has.
  EXPECT_TRUE(ObtainDerivedGrid(host, derivedkind::DOIIndex, 4, 3, grid));
  EXPECT_EQ(messages.Count("Recalculate DOI?"), 1);
  // A computation that gives no fitting grid shows nothing.
  host.stored = {};
  host.computed = Filled(2, 2, 1.0);
  messages.AnswerNext(platform::Answer::Yes);
  // The result is true although the computed 2 by 2 grid does not fit, so a caller has to check
  // that the grid is not empty before using it.
  EXPECT_TRUE(ObtainDerivedGrid(host, derivedkind::DOIIndex, 4, 3, grid));
  EXPECT_TRUE(grid.IsEmpty());
}

timelapsrec ModelChannel(int kind, const ararofdoubleM& grid) {
  timelapsrec c;
  c.Kind = kind;
  c.ChannelGrid = grid;
  return c;
}

TEST(Getarrmon, AverageAndChangeOfTheChannelModels) {
  const ararofdoubleM current = Filled(2, 2, 1.0);
  ararofdoubleM average, change;
  // One channel: its model is the average, nothing changes.
  const ararofdoubleM model = Grid({{10, 20}, {30, 40}});
  // The grid passed as current sets the shape that counts. Channels with a grid of another shape
  // are left out of both results.
  getarrmon(arofchannelM{ModelChannel(0, model)}, current, average, change);
  ASSERT_EQ(average.Length(), 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(average[i][j], model[i][j], 1e-9);
      EXPECT_NEAR(change[i][j], 0.0, 1e-12);
    }
  // Two channels of 10 and 1000, and one of another mesh that is left out.
  const arofchannelM channels{ModelChannel(1, Filled(2, 2, 10.0)),
                              ModelChannel(0, Filled(2, 2, 1000.0)),
                              ModelChannel(0, Filled(3, 2, 1.0))};
  getarrmon(channels, current, average, change);
  EXPECT_NEAR(average[1][1], 100.0, 1e-9);
  // Each change is measured against the average: 10 differs from 100 by 0.9 of it and 1000 by 9.
  // Their mean, 4.95, is given in percent as 495.
  EXPECT_NEAR(change[1][1], (0.9 + 9.0) / 2 * 100, 1e-9);
  // Nothing to summarise: IP channels, or no channel of this mesh.
  getarrmon(arofchannelM{ModelChannel(2, model)}, current, average, change);
  // average still held the values of the earlier call, so the function has to empty its outputs
  // when no channel can be used.
  EXPECT_TRUE(average.IsEmpty());
  getarrmon(arofchannelM{ModelChannel(0, Filled(3, 3, 1.0))}, current, average, change);
  EXPECT_TRUE(average.IsEmpty());
  EXPECT_TRUE(change.IsEmpty());
}

TEST(MetalFactorGrid, PolarizabilityPerResistivity) {
  const ararofdoubleM mf = MetalFactorGrid(Grid({{100, 0}}), Grid({{0, 5}}));
  EXPECT_EQ(mf[0][0], 0.0);
  EXPECT_EQ(mf[0][1], NoValue);  // no resistivity to divide by
  // The ratio is multiplied by 1000: 2 / 50 * 1000 = 40.
  EXPECT_NEAR(MetalFactorGrid(Grid({{50}}), Grid({{2}}))[0][0], 40.0, 1e-12);
  EXPECT_TRUE(MetalFactorGrid(Grid({{50}}), Grid({{2, 3}})).IsEmpty());
}

}  // namespace
}  // namespace qv
