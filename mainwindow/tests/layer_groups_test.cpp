#include "mainwindow/layer_groups.h"

#include <vector>

#include "mainwindow/inversion_defaults.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

Points Indexes(const std::vector<int>& indexes, int width = 1) {
  Points groups(static_cast<int>(indexes.size()));
  for (int i = 0; i < groups.Length(); ++i) groups[i] = {width, indexes[i]};
  return groups;
}

std::vector<int> IndexesOf(const Points& groups) {
  std::vector<int> out;
  for (const IntPoint& p : groups) out.push_back(p.y);
  return out;
}

std::vector<int> WidthsOf(const Points& groups) {
  std::vector<int> out;
  for (const IntPoint& p : groups) out.push_back(p.x);
  return out;
}

// Six layers 0 .. 5; the layer of entry 3 changed (the table's column 2 of row 4 shows
// the index plus 1).
TEST(SetNewLayerIndex, ClosesGapsAndRefusesIndexesAboveTheNextLayer) {
  struct Case {
    int index;
    bool accepted;
    std::vector<int> indexes;
  };
  const Case cases[] = {
      {2, true, {0, 1, 2, 2, 3, 4}},   // typed 3: entries 4 and 5 come down by one
      {0, true, {0, 1, 2, 0, 1, 2}},   // typed 1: only the gap after entry 3 is closed
      {5, false, {0, 1, 2, 3, 4, 5}},  // typed 6: above the next entry's 4
      {-1, false, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    Points groups = Indexes({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(SetNewLayerIndex(groups, 3, c.index), c.accepted) << c.index;
    EXPECT_EQ(IndexesOf(groups), c.indexes) << c.index;
  }
  // Typed 1 in the row of entry 3 of the worked example: 0, 1, 2, 1, 2, 3 (the indexes
  // need not rise); here from 0, 1, 2, 3, 4, 5 with index 1.
  Points groups = Indexes({0, 1, 2, 3, 4, 5});
  EXPECT_TRUE(SetNewLayerIndex(groups, 3, 1));
  EXPECT_EQ(IndexesOf(groups), (std::vector<int>{0, 1, 2, 1, 2, 3}));
  // The top layer stays in new layer 0; an index beyond the last entry is refused.
  EXPECT_FALSE(SetNewLayerIndex(groups, 0, 0));
  EXPECT_FALSE(SetNewLayerIndex(groups, 5, 6));
}

TEST(SetNewLayerIndex, TheMergedLayersTakeTheWidthOfTheEditedOne) {
  Points groups = Indexes({0, 1, 2, 3});
  groups[2].x = 4;
  ASSERT_TRUE(SetNewLayerIndex(groups, 2, 1));  // entry 2 joins entry 1
  EXPECT_EQ(IndexesOf(groups), (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(WidthsOf(groups), (std::vector<int>{1, 4, 4, 1}));
}

TEST(SetGroupWidth, AppliesToTheWholeNewLayerWithinOneToHundred) {
  Points groups = Indexes({0, 1, 1, 2});
  EXPECT_TRUE(SetGroupWidth(groups, 1, 3));
  EXPECT_EQ(WidthsOf(groups), (std::vector<int>{1, 3, 3, 1}));
  for (const int w : {0, 101, -2}) EXPECT_FALSE(SetGroupWidth(groups, 1, w)) << w;
  EXPECT_FALSE(SetGroupWidth(groups, 4, 2));  // no such layer
  EXPECT_EQ(WidthsOf(groups), (std::vector<int>{1, 3, 3, 1}));
}

TEST(RightClickEdits, SetHeightsAndWidthsFromARow) {
  Points groups = Indexes({0, 1, 2, 3, 4});
  EXPECT_TRUE(SetHeightsFrom(groups, 0, 2));  // "Set heights" 2 on row 1
  EXPECT_EQ(IndexesOf(groups), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_FALSE(SetHeightsFrom(groups, 0, 9));
  EXPECT_TRUE(SetWidthsFrom(groups, 2, 5));
  EXPECT_EQ(WidthsOf(groups), (std::vector<int>{1, 1, 5, 5, 5}));
}

TEST(PackedLayerGroups, PacksCountFromTheBottom) {
  EXPECT_EQ(IndexesOf(PackedLayerGroups(10, 4)), (std::vector<int>{0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(IndexesOf(PackedLayerGroups(8, 4)), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(IndexesOf(PackedLayerGroups(3, 1)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(WidthsOf(PackedLayerGroups(3, 2)), (std::vector<int>{2, 2, 2}));
}

TEST(InversionBlockCount, CountsBlocksPerNewLayer) {
  EXPECT_EQ(InversionBlockCount(Points(), false, 10, 4), 40);
  // Layers 0 | 1, 2 | 3 with widths 1, 3, 4: 10 + 4 + 3 blocks.
  Points groups = Indexes({0, 1, 1, 2});
  groups[0].x = 1;
  groups[1].x = groups[2].x = 3;
  groups[3].x = 4;
  EXPECT_EQ(InversionBlockCount(groups, true, 10, 4), 17);
  EXPECT_EQ(InversionBlockCount(groups, true, 10, 5), 50);  // not one entry per layer
}

TEST(ResetInversionSettings, PutsTheDefaultsAndGroupsOnlyWithData) {
  MainState st;
  st.inversion.InversionStyle = 4;
  st.inversion.DampingFac = 2.0;
  st.inversionMenus.l2smooth1 = 0;
  st.startModel.maxres0 = 77.0;
  st.inversion.robustweights = false;
  st.inversion.LayerGroups = Indexes({0, 0, 1});
  ResetInversionSettings(st, 4);
  EXPECT_EQ(st.inversion.InversionStyle, 1);
  EXPECT_EQ(st.inversion.DampingFac, 0.1);
  EXPECT_EQ(st.inversionMenus.l2smooth1, 2);
  EXPECT_EQ(st.startModel.maxres0, 77.0);  // limits and robust weighting stay
  EXPECT_FALSE(st.inversion.robustweights);
  EXPECT_FALSE(st.inversion.GroupCells);  // no data: the grouping is left alone
  EXPECT_EQ(IndexesOf(st.inversion.LayerGroups), (std::vector<int>{0, 0, 1}));

  st.flags.HasData = true;
  ResetInversionSettings(st, 4);
  EXPECT_TRUE(st.inversion.GroupCells);
  EXPECT_EQ(WidthsOf(st.inversion.LayerGroups), (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(IndexesOf(st.inversion.LayerGroups), (std::vector<int>{0, 1, 2, 3}));

  // The mesh constructor's horizontal "Regular mesh" is ticked once the window exists.
  st.meshConstructor.RegularHorizontal = false;
  ResetInversionSettings(st, 4);
  EXPECT_FALSE(st.meshConstructor.RegularHorizontal);
  st.meshConstructor.Exists = true;
  ResetInversionSettings(st, 4);
  EXPECT_TRUE(st.meshConstructor.RegularHorizontal);
  EXPECT_FALSE(st.meshConstructor.RegularByCount);
}

}  // namespace
}  // namespace qv
