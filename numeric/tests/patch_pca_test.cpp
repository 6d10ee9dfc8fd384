/*
 * Checks the patch PCA reconstruction against results that can be had without it: the input grid
 * itself, window means averaged by brute force, or differences of other reconstructions. The grids
 * come from fixed seeds, so a failure repeats. A result may be absent, which is how refused input
 * is reported. The last test compares the matrix and outer products with integers worked out by
 * hand.
 */
#include "numeric/patch_pca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qv {
namespace {

// The standard fixes the generator's sequence but not how the distribution maps it, so cells can
// differ between standard libraries; expectations must hold for whatever values come out.
ararofdoubleM RandomGrid(int rows, int columns, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uniform(0.0, 10.0);
  ararofdoubleM g = MakeMatrix<arofdoubleM>(rows, columns);
  for (auto& row : g)
    for (double& x : row) x = uniform(rng);
  return g;
}

// An ASSERT here leaves only this helper, so a shape mismatch skips the cell comparison while the
// calling test goes on. A tolerance of 0 demands equal values.
void ExpectGridsNear(const ararofdoubleM& actual, const ararofdoubleM& expected, double tol) {
  ASSERT_EQ(actual.Length(), expected.Length());
  for (int i = 0; i < expected.Length(); ++i) {
    ASSERT_EQ(actual[i].Length(), expected[i].Length());
    for (int j = 0; j < expected[i].Length(); ++j)
      EXPECT_NEAR(actual[i][j], expected[i][j], tol) << "cell " << i << "," << j;
  }
}

// With no component, a cell is the mean over the windows covering it of those
// windows' means: computed here by brute force over all window positions.
ararofdoubleM AverageOfWindowMeans(const ararofdoubleM& g, int a, int b) {
  const int rows = g.Length();
  const int columns = g[0].Length();
  ararofdoubleM sum = MakeMatrix<arofdoubleM>(rows, columns);
  ararofdoubleM count = MakeMatrix<arofdoubleM>(rows, columns);
  for (int p = 0; p + a <= rows; ++p) {
    for (int q = 0; q + b <= columns; ++q) {
      double mean = 0;
      for (int r = 0; r < a; ++r)
        for (int c = 0; c < b; ++c) mean += g[p + r][q + c];
      mean /= a * b;
      for (int r = 0; r < a; ++r)
        for (int c = 0; c < b; ++c) {
          sum[p + r][q + c] += mean;
          count[p + r][q + c] += 1;
        }
    }
  }
  // Every count is at least 1 as long as the window fits into the grid. With 2 x 2 windows a
  // corner cell has 1 and an inner cell 4.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) sum[i][j] /= count[i][j];
  return sum;
}

TEST(PatchPca, ConstantGridIsUnchangedForEveryNonNegativeCount) {
  ararofdoubleM g = MakeMatrix<arofdoubleM>(6, 5);
  for (auto& row : g)
    for (double& x : row) x = 4.25;
  // Every window has mean 4.25 and no deviation from it, so the mean term alone gives the grid; 50
  // lies far beyond the 9 components of a 3 x 3 window.
  for (int count : {0, 1, 3, 9, 50}) {
    const auto out = PatchPcaReconstruct(g, 3, 3, count, KeepMeansAndDeviations);
    ASSERT_TRUE(out) << count;
    ExpectGridsNear(*out, g, 1e-12);
  }
}

TEST(PatchPca, AllComponentsReproduceTheGridInEveryMode) {
  const ararofdoubleM g = RandomGrid(7, 9, 1);
  for (auto mode : {KeepMeansAndDeviations, UnitDeviations, ZeroMeans, UnitDeviationsZeroMeans}) {
    for (int count : {9, 20}) {
      const auto out = PatchPcaReconstruct(g, 3, 3, count, mode);
      ASSERT_TRUE(out);
      ExpectGridsNear(*out, g, 1e-10);
    }
  }
}

TEST(PatchPca, NoComponentAveragesTheWindowMeans) {
  const ararofdoubleM g = RandomGrid(8, 6, 2);
  const auto out = PatchPcaReconstruct(g, 3, 2, 0, KeepMeansAndDeviations);
  ASSERT_TRUE(out);
  ExpectGridsNear(*out, AverageOfWindowMeans(g, 3, 2), 1e-12);
}

TEST(PatchPca, OversizedWindowIsLimitedToTwoCellsInsideTheGrid) {
  const ararofdoubleM g = RandomGrid(4, 4, 3);
  const auto limited = PatchPcaReconstruct(g, 5, 5, 0, KeepMeansAndDeviations);
  ASSERT_TRUE(limited);
  ExpectGridsNear(*limited, AverageOfWindowMeans(g, 2, 2), 1e-12);

  const auto oneComponent = PatchPcaReconstruct(g, 5, 5, 1, KeepMeansAndDeviations);
  const auto explicitWindow = PatchPcaReconstruct(g, 2, 2, 1, KeepMeansAndDeviations);
  ASSERT_TRUE(oneComponent && explicitWindow);
  ExpectGridsNear(*oneComponent, *explicitWindow, 0.0);
}

// Every kept term adds its own cell averages, so the parts of the smallest
// components are differences of reconstructions that keep the mean term.
TEST(PatchPca, NegativeCountKeepsOnlyTheSmallestComponentsWithoutTheMean) {
  const ararofdoubleM g = RandomGrid(7, 8, 4);
  const int t = 9;
  auto run = [&](int count) {
    auto out = PatchPcaReconstruct(g, 3, 3, count, KeepMeansAndDeviations);
    EXPECT_TRUE(out);
    return *out;
  };
  const ararofdoubleM all = run(t);
  const ararofdoubleM allButSmallest = run(t - 1);
  const ararofdoubleM meanOnly = run(0);
  const ararofdoubleM smallest = run(-1);
  const ararofdoubleM everyComponent = run(-t);
  const ararofdoubleM beyond = run(-100);
  for (int i = 0; i < g.Length(); ++i) {
    for (int j = 0; j < g[i].Length(); ++j) {
      // The mean term and the first eight components cancel in the difference, leaving the ninth,
      // which is what a count of -1 keeps.
      EXPECT_NEAR(smallest[i][j], all[i][j] - allButSmallest[i][j], 1e-10);
      EXPECT_NEAR(everyComponent[i][j], g[i][j] - meanOnly[i][j], 1e-10);
      EXPECT_NEAR(beyond[i][j], everyComponent[i][j], 1e-12);
    }
  }
}

TEST(PatchPca, WindowOfMoreThanHundredCellsWorks) {
  const ararofdoubleM g = RandomGrid(15, 14, 5);  // 11 x 11 windows: 121 cells
  // A 15 x 14 grid holds only 5 x 4 = 20 such windows, so this also covers more components than
  // windows.
  const auto reproduced = PatchPcaReconstruct(g, 11, 11, 121, KeepMeansAndDeviations);
  ASSERT_TRUE(reproduced);
  ExpectGridsNear(*reproduced, g, 1e-9);
  const auto meanOnly = PatchPcaReconstruct(g, 11, 11, 0, KeepMeansAndDeviations);
  ASSERT_TRUE(meanOnly);
  ExpectGridsNear(*meanOnly, AverageOfWindowMeans(g, 11, 11), 1e-12);
}

TEST(PatchPca, TooSmallGridOrEmptyWindowFailsExplicitly) {
  struct Case {
    int rows, columns, windowRows, windowColumns;
  };
  // Three rows or columns are refused although a 3 x 3 window would just fit, while the 4 x 4 grid
  // above is accepted even with an oversized window.
  for (const Case& c : {Case{3, 6, 3, 3}, Case{6, 3, 3, 3}, Case{0, 0, 3, 3}, Case{6, 6, 0, 3}}) {
    const ararofdoubleM g = MakeMatrix<arofdoubleM>(c.rows, c.columns);
    EXPECT_FALSE(PatchPcaReconstruct(g, c.windowRows, c.windowColumns, 1, KeepMeansAndDeviations))
        << c.rows << "x" << c.columns << " window " << c.windowRows << "x" << c.windowColumns;
  }
}

TEST(MatrixProducts, ShapesFollowTheFactors) {
  const ararofdoubleM p{{1, 2, 3}, {4, 5, 6}};
  const ararofdoubleM q{{1, 0}, {0, 1}, {2, -1}};
  // Unequal dimensions expose swapped rows and columns: 2 x 3 times 3 x 2 is 2 x 2, with 1*1 + 2*0
  // + 3*2 = 7 in the first cell.
  const ararofdoubleM pq = MatrixProduct(p, q);
  ExpectGridsNear(pq, ararofdoubleM{{7, -1}, {16, -1}}, 0.0);

  const ararofdoubleM uw = OuterProduct(arofdoubleM{1, -2}, arofdoubleM{3, 4, 5});
  ExpectGridsNear(uw, ararofdoubleM{{3, 4, 5}, {-6, -8, -10}}, 0.0);
}

}  // namespace
}  // namespace qv
