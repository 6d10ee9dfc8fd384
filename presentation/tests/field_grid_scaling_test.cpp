#include <gtest/gtest.h>

#include <cmath>

#include "presentation/field_grid_scaling.h"

namespace qv {
namespace {

ararofdoubleM Column(std::initializer_list<double> values) {
  ararofdoubleM grid(1);
  grid[0] = arofdoubleM(static_cast<int>(values.size()));
  int j = 0;
  for (const double v : values) grid[0][j++] = v;
  return grid;
}

TEST(ScaleFieldGrid, ScalesByAHundredthOfTheLargestValue) {
  ararofdoubleM grid = Column({0.5, 1000, -20, NoValue});
  EXPECT_EQ(ScaleFieldGrid(grid), 10);
  EXPECT_NEAR(grid[0][1], std::log10(101.0), 1e-12);  // 2.0043
  EXPECT_NEAR(grid[0][2], -std::log10(3.0), 1e-12);   // -0.4771
  EXPECT_EQ(grid[0][3], NoValue);
  // A narrow range is scaled by its smallest value.
  ararofdoubleM narrow = Column({2, 4});
  EXPECT_EQ(ScaleFieldGrid(narrow), 2);
  EXPECT_NEAR(narrow[0][1], std::log10(3.0), 1e-12);
}

TEST(ScaleFieldGrid, AnAllZeroFieldHasNoScale) {
  ararofdoubleM grid = Column({0, 0, 0});
  EXPECT_EQ(ScaleFieldGrid(grid), 0);
  for (const double v : grid[0]) EXPECT_EQ(v, 0);
}

TEST(RepairFieldNodes, HolesTakeTheMeanOfTheirNeighboursInOrder) {
  ararofdoubleM grid(3);
  for (int i = 0; i < 3; ++i) grid[i] = arofdoubleM(3, NoValue);
  grid[0][1] = 2;
  grid[1][0] = 4;
  grid[1][2] = 6;
  grid[2][1] = 8;
  // The centre from its four; the corner (0, 0) then from (1, 0) and (0, 1); (2, 2)
  // from (1, 2) and (2, 1); a node out of range is passed over.
  RepairFieldNodes(grid, {{1, 1}, {0, 0}, {2, 2}, {5, 0}});
  EXPECT_EQ(grid[1][1], 5);
  EXPECT_EQ(grid[0][0], 3);
  EXPECT_EQ(grid[2][2], 7);

  ararofdoubleM lonely = Column({NoValue});
  RepairFieldNodes(lonely, {{0, 0}});
  EXPECT_EQ(lonely[0][0], 0);
}

}  // namespace
}  // namespace qv
