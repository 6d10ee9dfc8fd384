/*
 * Checks how a decay is scaled to pixel points inside a cell, and what remains without a range.
 */
#include <gtest/gtest.h>

#include "presentation/decay_cell.h"

namespace qv {
namespace {

using Pixels = std::vector<std::pair<int, int>>;

TEST(DecayCellPolyline, StretchesTheDecayOverTheCell) {
  const CellRect cell{100, 40, 50, 20};
  // The middle value lands at 40 - 20 x (4 - 2) / (8 - 2) = 33.3, hence pixel 33.
  EXPECT_EQ(DecayCellPolyline({{1, 8}, {2, 4}, {3, 2}}, cell),
            (Pixels{{100, 20}, {125, 33}, {150, 40}}));
  EXPECT_TRUE(DecayCellPolyline({{1, 8}}, cell).empty());
}

TEST(DecayCellPolyline, EqualTimesOrValuesGiveAFlatLine) {
  const CellRect cell{100, 40, 50, 20};
  const Pixels flat{{100, 30}, {150, 30}};
  EXPECT_EQ(DecayCellPolyline({{1, 5}, {2, 5}, {3, 5}}, cell), flat);
  EXPECT_EQ(DecayCellPolyline({{2, 5}, {2, 7}}, cell), flat);
}

}  // namespace
}  // namespace qv
