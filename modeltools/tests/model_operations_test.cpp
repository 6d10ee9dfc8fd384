/*
 * Runs RecomputeModelPreview on small grids. It reads a source grid and a ModelOperation, fills a
 * separate preview grid and returns whether there is one to show.
 */
#include "modeltools/model_operations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// The outer index is the column and the inner one the row; each column is allocated before its
// cells are filled.
ararofdoubleM Grid(int columns, int rows, double (*f)(int, int)) {
  ararofdoubleM g(columns);
  for (int i = 0; i < columns; ++i) {
    g[i] = arofdoubleM(rows);
    for (int j = 0; j < rows; ++j) g[i][j] = f(i, j);
  }
  return g;
}

TEST(ModelOperations, ConstantModelGivesNoPreview) {
  const ararofdoubleM source = Grid(4, 3, [](int, int) { return 50.0; });
  ararofdoubleM preview;
  EXPECT_FALSE(RecomputeModelPreview(source, ModelOperation{}, preview));
  EXPECT_EQ(preview.Length(), 0);
}

TEST(ModelOperations, SmoothingKeepsTheDeepRowsAndTheSource) {
  const ararofdoubleM source = Grid(6, 4, [](int i, int j) { return (i + j) % 2 ? 100.0 : 10.0; });
  ModelOperation op;
  op.Factor = 5;
  op.Layer = 2;
  op.ScaleMode = 1;
  ararofdoubleM preview;
  ASSERT_TRUE(RecomputeModelPreview(source, op, preview));
  // Row 0 starts at 10 or 100, each ln(10)/2 from the mean on a log scale. The bound ln(10)/4 asks
  // smoothing to close more than half that gap.
  for (int i = 0; i < 6; ++i) {
    // Smoothed rows move towards the geometric mean 31.6; the rows below stay.
    EXPECT_LT(std::abs(std::log(preview[i][0] / std::sqrt(1000.0))), std::log(10.0) / 4);
    EXPECT_NEAR(preview[i][3], source[i][3], 1e-9 * source[i][3]);
  }
  EXPECT_EQ(source[0][0], 10.0);
}

TEST(ModelOperations, BlocksWithFilterStayWithinTheSourceRange) {
  const ararofdoubleM source = Grid(8, 6, [](int i, int) { return i < 4 ? 10.0 : 1000.0; });
  ModelOperation op;
  op.Blocks = true;
  op.Factor = 2;
  op.PcmFilter = true;
  ararofdoubleM preview;
  ASSERT_TRUE(RecomputeModelPreview(source, op, preview));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 6; ++j) {
      // Merging and filtering may mix 10 and 1000 but not overshoot them; 1e-9 allows for
      // rounding.
      EXPECT_GE(preview[i][j], 10.0 - 1e-9);
      EXPECT_LE(preview[i][j], 1000.0 + 1e-9);
    }
}

}  // namespace
}  // namespace qv
