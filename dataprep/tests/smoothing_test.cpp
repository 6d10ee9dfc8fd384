#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataprep/smoothing/level_smoothing.h"
#include "dataprep/smoothing/pseudosection_smoothing.h"

namespace qv {
namespace {

TEST(LevelSmoothing, RunsOfOneKindAlongALevel) {
  // Level 1: kind 3 at x 0, 10, 20 (given out of order), and one reading of kind 8 last;
  // level 2: a run of two of kind 3.
  const std::vector<LevelSmoothingEntry> in = {{1, 3, 10, 20}, {1, 3, 0, 10}, {1, 8, 30, 99},
                                               {1, 3, 20, 30}, {2, 3, 5, 4},  {2, 3, 15, 8}};
  const std::vector<double> out = SmoothAlongLevels(in);
  const std::vector<double> expected = {20, 12.5, 99, 27.5, (3 * 4 + 8) / 4.0, (3 * 8 + 4) / 4.0};
  for (size_t i = 0; i < in.size(); ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
}

TEST(PseudosectionSmoothing, LevelsAndWeights) {
  std::vector<double> list;
  EXPECT_EQ(AddUniqueLevel(list, 0.5), 0);
  EXPECT_EQ(AddUniqueLevel(list, 0.5 * (1 + 5e-7)), 0);
  EXPECT_EQ(AddUniqueLevel(list, 0.5 * (1 + 5e-6)), 1);
  EXPECT_NEAR(ChebyshevT(3, 0.3), 4 * 0.027 - 3 * 0.3, 1e-12);
  // A fitted value of twice the RMS gets 0.5 from either side; RMS 0 gives 1.
  EXPECT_DOUBLE_EQ(SignalToNoiseWeight(2.0, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(SignalToNoiseWeight(-2.0, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(SignalToNoiseWeight(1.0, 1.0), 0.25);
  EXPECT_DOUBLE_EQ(SignalToNoiseWeight(4.0, 1.0), 0.75);
  EXPECT_DOUBLE_EQ(SignalToNoiseWeight(3.0, 0.0), 1.0);
}

std::vector<SmoothingPoint> Line(int levels, int perLevel, double (*value)(double, double)) {
  std::vector<SmoothingPoint> pts;
  for (int l = 0; l < levels; ++l)
    for (int i = 0; i < perLevel; ++i) {
      SmoothingPoint p;
      p.level = 1.0 / (l + 1);
      p.position = 1.0 * i + 0.5 * l;
      p.value = value(p.level, p.position);
      pts.push_back(p);
    }
  return pts;
}

TEST(PseudosectionSmoothing, ConstantComesBackAndProgressEnds) {
  std::vector<SmoothingPoint> pts = Line(5, 200, [](double, double) { return std::log(100.0); });
  std::vector<std::string> texts;
  SmoothPseudosection(pts, [&](const std::string& t) { texts.push_back(t); });
  // The damped fit of 25 iterations leaves the ends of the line looser than the inside.
  for (const SmoothingPoint& p : pts) {
    if (std::abs(p.normalisedPosition) < 0.4) EXPECT_NEAR(std::exp(p.fitted), 100.0, 2.0);
    EXPECT_TRUE(std::isfinite(p.fitted) && std::isfinite(p.weight));
  }
  ASSERT_EQ(texts.size(), 26u);
  EXPECT_EQ(texts[24], "100% processed");
  EXPECT_EQ(texts.back(), "");
  // Five levels: distinct indexes 0..4, normalised into [0, 0.9].
  EXPECT_EQ(pts.back().levelIndex, 4);
  EXPECT_DOUBLE_EQ(pts.front().normalisedLevel, 0.9);
}

TEST(PseudosectionSmoothing, SmoothTrendIsKeptAndAnOutlierRejected) {
  std::vector<SmoothingPoint> pts =
      Line(6, 200, [](double l, double x) { return 4.0 + 0.01 * x + 0.5 * l; });
  pts[240].value += 2.0;
  SmoothPseudosection(pts);
  double worst = 0;
  for (size_t i = 0; i < pts.size(); ++i)
    if (i != 240 && std::abs(pts[i].normalisedPosition) < 0.4)
      worst = std::max(worst, std::abs(pts[i].fitted - (pts[i].value)));
  EXPECT_LT(worst, 0.05);
  EXPECT_LT(std::abs(pts[240].fitted - (pts[240].value - 2.0)), 0.3);
}

TEST(PseudosectionSmoothing, DegenerateInputStaysFinite) {
  // One level and one position: the ranges are zero; the exact fit gives RMS 0.
  std::vector<SmoothingPoint> pts(3);
  for (SmoothingPoint& p : pts) p.level = 0.5, p.position = 10, p.value = 2.0;
  SmoothPseudosection(pts);
  for (const SmoothingPoint& p : pts) {
    EXPECT_TRUE(std::isfinite(p.fitted));
    EXPECT_NEAR(p.fitted, 2.0, 0.05);
    EXPECT_TRUE(std::isfinite(p.weight));
  }
  // Values fitted exactly (all 0): every level's misfit is 0, yet no weight is infinite.
  pts = Line(2, 20, [](double, double) { return 0.0; });
  SmoothPseudosection(pts);
  for (const SmoothingPoint& p : pts) {
    EXPECT_EQ(p.fitted, 0.0);
    EXPECT_EQ(p.weight, 1.0);
  }
}

}  // namespace
}  // namespace qv
