/*
 * Checks the designer from geometric factors to finished records. Levels are rows of depth and
 * their cells are columns of dipole length; BuildLevels fills them, an activation step chooses
 * cells, and BuildPattern turns the active cells into electrode records for one cable position.
 * Expected values come from closed formulas or from counting on the cable, at the spacing of 5
 * that the designer starts with.
 */
#include "survey/survey_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

// Runs the steps in the order they depend on each other. A test that changes the activation
// afterwards must call BuildPattern again to get matching records.
SurveyDesigner Designed(int type, int subType, int electrodes = 48) {
  SurveyDesigner d;
  d.ElectrodeCount = electrodes;
  d.BuildLevels(type, subType);
  d.SetDefaultActive(type);
  d.BuildPattern(type, subType);
  return d;
}

TEST(SurveyDesignLevels, DefaultPoleDipoleHasAllSevenDipoleLengths) {
  SurveyDesigner d = Designed(kPoleDipole, 0);
  ASSERT_EQ(d.ColumnCount(), 7);
  // First level: A 0, M 1, N 2 at spacing 5 -> 2 pi a / (1 - 1/2).
  EXPECT_NEAR(d.Levels[0].value, 1.5, 1e-12);
  // 2 * pi * 5 / (1 - 1/2) = 62.83.
  EXPECT_NEAR(d.Levels[0].cells[0].k, 62.83, 0.01);
  EXPECT_EQ(d.ColumnShades.size(), 7u);
  EXPECT_EQ(d.ColumnShades[6].colours.size(), 22u);
}

TEST(SurveyDesignLevels, FactorsMatchClosedForms) {
  // Wenner: alpha 2 pi a w, beta 6 pi a w (S is negative, k stays positive).
  for (int sub : {0, 1}) {
    SurveyDesigner d = Designed(kWenner, sub);
    const double expected = (sub == 0 ? 2 : 6) * std::numbers::pi * 5;
    EXPECT_NEAR(d.Levels[0].cells[0].k, expected, 1e-9) << sub;
  }
  // Dipole-dipole n = m / w: k = pi a w n (n + 1)(n + 2).
  SurveyDesigner dd = Designed(kDipoleDipole, 0);
  EXPECT_NEAR(dd.Levels[0].cells[0].k, std::numbers::pi * 5 * 1 * 2 * 3, 1e-9);
  // Pole-pole: 2 pi a m.
  EXPECT_NEAR(GeometricFactor(0, -1, 3, -1, 2), 2 * std::numbers::pi * 2 * 3, 1e-9);
}

TEST(SurveyDesignLevels, WennerLevelsRunToAThirdOfTheCable) {
  SurveyDesigner d = Designed(kWenner, 0);
  // An array of width w covers 3w gaps, and 48 electrodes have 47: w = 15 needs 45, w = 16 would
  // need 48.
  ASSERT_EQ(d.Levels.size(), 15u);
  ASSERT_EQ(d.ColumnCount(), 1);
  for (size_t i = 0; i < d.Levels.size(); ++i) {
    EXPECT_NEAR(d.Levels[i].value, 1.5 * (i + 1), 1e-12);
    EXPECT_EQ(d.Levels[i].cells[0].step, 1);
  }
}

TEST(SurveyDesignLevels, GradientNeedsTheCurrentDipoleOnTheCable) {
  // The current dipole is ten times the potential dipole, so it needs at least ten gaps; ten
  // electrodes have nine.
  SurveyDesigner shortCable = Designed(kGradient, 0, 10);
  EXPECT_TRUE(shortCable.Levels.empty());
  EXPECT_TRUE(shortCable.Pattern.empty());
  SurveyDesigner d = Designed(kGradient, 0, 48);
  ASSERT_EQ(d.ColumnCount(), 2);
  for (const alevel& level : d.Levels)
    for (const sublevel& cell : level.cells)
      if (cell.exists) {
        EXPECT_TRUE(cell.mult == 1 || cell.mult == 3);
      }
  // Every record has its potential dipole strictly on one side of B, inside the cable.
  for (const PatternRecord& r : d.Pattern) {
    EXPECT_EQ(r.b - r.a, 10 * (r.n - r.m));
    // M and N must lie on the same side of B.
    EXPECT_EQ(r.m < r.b, r.n < r.b);
  }
}

TEST(SurveyDesignActivation, DipoleArraysSpreadActiveLevels) {
  SurveyDesigner d = Designed(kPoleDipole, 0);
  for (int j = 0; j < d.ColumnCount(); ++j) {
    // Far below any level, so that the first active one passes the distance check.
    double last = -1e9;
    int active = 0;
    for (const alevel& level : d.Levels) {
      const sublevel& cell = level.cells[j];
      if (!cell.active) continue;
      EXPECT_TRUE(cell.exists);
      EXPECT_LT(std::fabs(level.value / cell.mult), 10);
      // Active levels of a column lie at least one dipole length apart; the small term allows for
      // rounding.
      EXPECT_GE(level.value - last, cell.mult - 1e-9);
      last = level.value;
      ++active;
    }
    // A column has either no active level or at least two.
    EXPECT_NE(active, 1) << "column " << j;
  }
}

TEST(SurveyDesignActivation, FillingByCoefficient) {
  SurveyDesigner d = Designed(kPoleDipole, 0);
  // The limit lies below the factors of this design, so no cell is chosen and the pattern comes
  // out empty.
  d.FillByMaxCoeff(false, 1e-3);
  d.BuildPattern(kPoleDipole, 0);
  EXPECT_TRUE(d.Pattern.empty());

  d.FillByMaxCoeff(false, 2000);
  for (const alevel& level : d.Levels) {
    // The expected choice is the first column, thus the shortest dipole, whose factor is below
    // 2000. Its step grows with the column: 1 for column 0, 5 for column 2.
    int first = -1;
    for (int j = 0; j < d.ColumnCount() && first < 0; ++j)
      if (level.cells[j].exists && level.cells[j].k < 2000) first = j;
    for (int j = 0; j < d.ColumnCount(); ++j) {
      EXPECT_EQ(level.cells[j].active, j == first);
      if (j == first) {
        EXPECT_EQ(level.cells[j].step, 2 * j + 1);
      }
    }
  }
  double t = 0;
  // Not a number, just below the range, just above it, and empty; 10 itself is still accepted.
  for (const char* text : {"abc", "9", "10001", ""})
    EXPECT_FALSE(ParseFillThreshold(text, t)) << text;
  ASSERT_TRUE(ParseFillThreshold("10", t));
  EXPECT_EQ(t, 10);
}

TEST(SurveyDesignPattern, RecordsOfOneCablePosition) {
  SurveyDesigner pd = Designed(kPoleDipole, 0);
  ASSERT_FALSE(pd.Pattern.empty());
  const PatternRecord& r = pd.Pattern[0];
  EXPECT_EQ((std::array<double, 4>{r.a, r.b, r.m, r.n}), (std::array<double, 4>{0, -1, 1, 2}));
  // B is left out because it is the remote electrode, -1.
  for (const PatternRecord& p : pd.Pattern)
    for (double e : {p.a, p.m, p.n}) {
      EXPECT_GE(e, 0);
      EXPECT_LE(e, 47);
    }

  // Both directions: per cell the forward records, then the reverse ones.
  SurveyDesigner pp = Designed(kPolePole, 2, 8);
  SurveyDesigner forward = Designed(kPolePole, 0, 8), reverse = Designed(kPolePole, 1, 8);
  EXPECT_EQ(pp.Pattern.size(), forward.Pattern.size() + reverse.Pattern.size());
  // Level 0 (AM = 1): 7 forward records then 7 reverse ones.
  EXPECT_EQ(pp.Pattern[0].a, 0);
  EXPECT_EQ(pp.Pattern[6].a, 6);
  // The reverse records start from the far end: A at 7 with M at 6, for the same level.
  EXPECT_EQ(pp.Pattern[7].a, 7);
  EXPECT_EQ(pp.Pattern[7].m, 6);
  EXPECT_EQ(pp.Pattern[7].level, 0);
}

TEST(SurveyDesignPattern, LargeDesignsGrowTheTable) {
  SurveyDesigner d = Designed(kPolePole, 2, 512);
  // Each ordered pair of different electrodes once: 512 * 511 = 261632.
  EXPECT_EQ(d.Pattern.size(), 261632u);
  SurveyDesign design = d.ToSurveyDesign();
  ASSERT_EQ(design.patterns.size(), 261632u);
  EXPECT_EQ(design.patterns.back()[1], -1);
}

}  // namespace
}  // namespace qv
