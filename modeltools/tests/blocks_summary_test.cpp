/*
 * Runs BlocksSummary on small grids and checks that cells become the mean of their class, that
 * rows above the start layer stay, and that uniform or empty grids pass.
 */
#include "modeltools/blocks_summary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// 6 columns by 4 rows: 10/20 alternating on the left half, 1000/2000 on the right.
ararofdoubleM TwoBlocks() {
  ararofdoubleM g(6);
  for (int i = 0; i < 6; ++i) {
    g[i].SetLength(4);
    for (int j = 0; j < 4; ++j) {
      // The checkerboard puts six low and six high cells in each half, hence the geometric means
      // sqrt(10 * 20) and sqrt(1000 * 2000).
      const bool odd = (i + j) % 2 == 1;
      g[i][j] = i < 3 ? (odd ? 20.0 : 10.0) : (odd ? 2000.0 : 1000.0);
    }
  }
  return g;
}

ararofdoubleM Copy(const ararofdoubleM& g) {
  ararofdoubleM c(g.Length());
  for (int i = 0; i < g.Length(); ++i) {
    c[i].SetLength(g[i].Length());
    for (int j = 0; j < g[i].Length(); ++j) c[i][j] = g[i][j];
  }
  return c;
}

TEST(BlocksSummary, TwoClassesTakeTheGeometricMeans) {
  const ararofdoubleM source = TwoBlocks();
  ararofdoubleM g = Copy(source);
  BlocksSummary(g, true, 2, 0, source);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(g[i][j], i < 3 ? std::sqrt(200.0) : std::sqrt(2e6), 1e-9 * g[i][j])
          << i << "," << j;
}

TEST(BlocksSummary, StartLayerKeepsTheTopRows) {
  const ararofdoubleM source = TwoBlocks();
  ararofdoubleM g = Copy(source);
  // Row 3 alone holds 20, 10, 20 on the left, a geometric mean of about 15.9; expecting sqrt(200)
  // shows that the kept rows count in the class mean too.
  BlocksSummary(g, true, 2, 3, source);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g[i][j], source[i][j]);
    EXPECT_NEAR(g[i][3], i < 3 ? std::sqrt(200.0) : std::sqrt(2e6), 1e-6 * g[i][3]);
  }
}

TEST(BlocksSummary, NoSpreadGivesOneClass) {
  ararofdoubleM g(3);
  for (int i = 0; i < 3; ++i) {
    g[i].SetLength(2);
    for (int j = 0; j < 2; ++j) g[i][j] = 5.0;
  }
  const ararofdoubleM source = Copy(g);
  // Four classes are asked for, but a single value cannot be divided, so the cells must stay
  // exactly 5.
  BlocksSummary(g, false, 4, 0, source);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(g[i][j], 5.0);
  ararofdoubleM empty;
  BlocksSummary(empty, true, 2, 0, empty);
}

}  // namespace
}  // namespace qv
