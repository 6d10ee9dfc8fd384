/*
 * Checks the value statistics behind the isoline levels and the editing of isolines set by the
 * user. BuildIsolineLevels turns a grid into 50 weighted levels and the 49 histogram intervals
 * between them. The user isoline functions work on plain lists and change them in place, so the
 * tests inspect the lists passed in as well as the results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/isoline_levels.h"

namespace qv {
namespace {

ararofdoubleM Grid(std::initializer_list<std::initializer_list<double>> rows) {
  ararofdoubleM grid(static_cast<int>(rows.size()));
  int i = 0;
  for (const auto& row : rows) {
    grid[i] = arofdoubleM(static_cast<int>(row.size()));
    int j = 0;
    for (const double v : row) grid[i][j++] = v;
    ++i;
  }
  return grid;
}

TEST(BuildIsolineLevels, TwoCellsWeighMostAtTheirMeanAndHalfAtTheirEnds) {
  const IsolineStatistics s = BuildIsolineLevels(Grid({{10, 20}}), false);
  ASSERT_EQ(s.levelWeights.size(), 50u);
  ASSERT_EQ(s.valueHistogram.size(), 49u);
  // (1 - |t - 15| / 10) x 100 from both cells, normalised at t24 = t25.
  EXPECT_DOUBLE_EQ(s.levelWeights[24].weight, 1.0);
  EXPECT_DOUBLE_EQ(s.levelWeights[25].weight, 1.0);
  // Level 24 lies 5 - 240 / 49 = 0.102 from the mean 15 and has the raw share 0.990. The end lies
  // 5 away with 0.5, and 0.5 / 0.990 = 0.505.
  EXPECT_NEAR(s.levelWeights[0].weight, 50 / (100 * (1 - (5 - 240 / 49.0) / 10)), 1e-12);
  EXPECT_NEAR(s.levelWeights[0].weight, 0.505, 1e-3);
  EXPECT_DOUBLE_EQ(s.levelWeights[49].value, 20);
}

TEST(BuildIsolineLevels, UniformModelFillsTheFirstIntervalAndHasNoWeight) {
  // Equal values leave a range of zero width, and the missing cell must not widen it.
  const IsolineStatistics s = BuildIsolineLevels(Grid({{7, 7}, {7, NoValue}}), false);
  ASSERT_EQ(s.valueHistogram.size(), 49u);
  EXPECT_EQ(s.valueHistogram[0].weight, 1.0);
  EXPECT_EQ(s.valueHistogram[1].weight, 0.0);
  for (const ValueWeight& w : s.levelWeights) EXPECT_EQ(w.weight, 0.0);
}

TEST(BuildIsolineLevels, LogarithmicSkipsValuesWithoutALogarithm) {
  const IsolineStatistics s = BuildIsolineLevels(Grid({{-5, 0, 10, 1000}}), true);
  ASSERT_EQ(s.levelWeights.size(), 50u);
  EXPECT_NEAR(s.levelWeights.front().value, 10, 1e-9);
  EXPECT_NEAR(s.levelWeights.back().value, 1000, 1e-9);
  for (const ValueWeight& w : s.levelWeights) EXPECT_TRUE(std::isfinite(w.weight));
  // With no usable value left, the result is empty rather than a range made from nothing.
  EXPECT_TRUE(BuildIsolineLevels(Grid({{-5, 0}}), true).levelWeights.empty());
}

// Level i has the value i, so expected indexes can be read directly from the isoline values.
std::vector<double> Levels(int n) {
  std::vector<double> levels;
  for (int i = 0; i < n; ++i) levels.push_back(i);
  return levels;
}

TEST(UserIsolines, TwoClicksNearOneLevelLeaveOneAtTheSecondValue) {
  std::vector<double> isolines;
  AddUserIsoline(Levels(31), isolines, 5.2, false);
  // Both 5.2 and 4.8 are nearest to level 5, so the second click replaces the first.
  AddUserIsoline(Levels(31), isolines, 4.8, false);
  ASSERT_EQ(isolines.size(), 1u);
  EXPECT_EQ(isolines[0], 4.8);
  AddUserIsoline({}, isolines, 9, false);  // no levels: the click is ignored
  EXPECT_EQ(isolines, (std::vector<double>{4.8}));
}

TEST(UserIsolines, LevelIndexesSortTheIsolinesAlong) {
  std::vector<double> isolines{20.4, 5.4};
  EXPECT_EQ(GetLevelColorIndexes(Levels(31), isolines, false), (std::vector<int>{5, 20}));
  EXPECT_EQ(isolines, (std::vector<double>{5.4, 20.4}));
}

TEST(UserIsolines, EquidistanceSpacesLevelsBetweenTheIsolinesAndKeepsTheEnds) {
  std::vector<double> levels = Levels(31), isolines{20.4, 5.4};
  // The isolines take over levels 5 and 20, their nearest ones, and the levels between are spread
  // evenly: 5.4 / 5 = 1.08, 5.4 + 5 x 1 = 10.4 and 20.4 + 5 x 0.96 = 25.2.
  EquidistantLevels(levels, isolines, false);
  EXPECT_EQ(levels[0], 0);
  EXPECT_NEAR(levels[1], 1.08, 1e-12);
  EXPECT_EQ(levels[5], 5.4);
  EXPECT_NEAR(levels[10], 10.4, 1e-12);
  EXPECT_EQ(levels[20], 20.4);
  EXPECT_NEAR(levels[25], 25.2, 1e-12);
  EXPECT_EQ(levels[30], 30);

  // Logarithmically the spacing is even in ln.
  std::vector<double> logLevels{1, 2, 4, 8, 16}, logLines{3};
  // In logarithms 3 is nearest to level 4, at index 2. Its neighbours become the geometric means
  // sqrt(1 x 3) and sqrt(3 x 16).
  EquidistantLevels(logLevels, logLines, true);
  EXPECT_NEAR(logLevels[1], std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(logLevels[3], std::sqrt(48.0), 1e-12);
}

}  // namespace
}  // namespace qv
