/*
 * Checks how curve colours are built from a parameter set and how that set travels as one line of
 * numbers. The colour tests start from the defaults, change fields directly, call BuildColors and
 * then read CurveColors, which is sized by the current CurveCount. The text tests pass lines
 * through ParamsFromText and ParamsToText, where the position of a number decides its field.
 * Colours hold red in the low byte, so 0x0000FF is red and 0xFF0000 blue.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "sections/multigraph_params.h"

namespace qv {
namespace {

MultigraphParams Defaults(int curves) {
  MultigraphParams p;
  p.SetDefaults();
  p.CurveCount = curves;
  return p;
}

// Curve i of ten sits at i/9 of the palette, so curves 3 and 6 fall exactly on the keys at 3/9 and
// 6/9 and need no blending.
TEST(MultigraphColors, InterpolatedPaletteRunsFromRedToBlue) {
  MultigraphParams p = Defaults(10);
  p.BuildColors();
  ASSERT_EQ(p.CurveColors.size(), 10u);
  EXPECT_EQ(p.CurveColors[0], 0x0000FF);
  EXPECT_EQ(p.CurveColors[9], 0xFF0000);
  EXPECT_EQ(p.CurveColors[3], 0x00FF00);  // the lime key at one third
  EXPECT_EQ(p.CurveColors[6], 0x008000);  // the green key at two thirds
}

TEST(MultigraphColors, StepsTakeTheColourAtTheStartOfEachGroup) {
  MultigraphParams p = Defaults(10);
  p.BuildColors();
  const std::vector<std::int32_t> table = p.CurveColors;
  p.Interpolated = false;
  p.StepCount = 4;
  p.BuildColors();
  // Four steps split ten curves into groups of 3, 2, 2 and 3, which take entries 0, 3, 6 and 9, so
  // both end colours survive.
  const int source[10] = {0, 0, 0, 3, 3, 6, 6, 9, 9, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.CurveColors[i], table[source[i]]) << "curve " << i;
}

TEST(MultigraphColors, DegenerateCountsNeverDivideByZero) {
  // One curve stepped, and a step count of 1 from a file, once divided by zero.
  for (int steps : {1, 4, 0, 99}) {
    MultigraphParams p = Defaults(1);
    p.Interpolated = false;
    // Set directly, the step count skips the 2..20 clamp of ParamsFromText, so BuildColors has to
    // cope with 0 and 99 itself.
    p.StepCount = steps;
    p.BuildColors();
    ASSERT_EQ(p.CurveColors.size(), 1u);
    EXPECT_EQ(p.CurveColors[0], 0x0000FF) << "steps " << steps;
  }
  MultigraphParams none = Defaults(0);
  none.BuildColors();
  EXPECT_TRUE(none.CurveColors.empty());
}

TEST(MultigraphColors, ConstantAndRandomModes) {
  MultigraphParams p = Defaults(3);
  p.ColorMode = kConstantColor;
  p.ConstantColor = 0x123456;
  p.BuildColors();
  EXPECT_EQ(p.CurveColors, (std::vector<std::int32_t>{0x123456, 0x123456, 0x123456}));

  // More curves than random colours wrap round instead of reading past the table.
  p.ColorMode = kRandomColors;
  p.CurveCount = kRandomColorCount + 2;
  p.BuildColors();
  ASSERT_EQ(p.CurveColors.size(), size_t(kRandomColorCount + 2));
  EXPECT_EQ(p.CurveColors[kRandomColorCount], p.CurveColors[0]);
  EXPECT_EQ(p.CurveColors[kRandomColorCount + 1], p.CurveColors[1]);
  for (std::int32_t c : p.CurveColors) ASSERT_EQ(c & ~0xFFFFFF, 0);
}

TEST(MultigraphParamsLine, DefaultsWriteFourteenNumbers) {
  MultigraphParams p = Defaults(0);
  EXPECT_EQ(p.ParamsToText(), "255 65280 32768 16711680 0 0 1 0 0 0 16777215 0 1 4");
  EXPECT_EQ(p.DefaultParams, p.ParamsToText());
}

TEST(MultigraphParamsLine, ReadingFillsDefaultsAndBoundsRanges) {
  struct Case {
    const char* line;
    bool interpolated;
    int steps;
    int mode;
    std::int32_t minColor;
  };
  // The 12th number is the mode, the 13th the switch and the 14th the step count, with mode kept
  // within 0..2 and steps within 2..20. With 11 numbers even MinColor stays, though its number is
  // there.
  const Case cases[] = {
      {"1 2 3 4 5 1 0 1 6 7 8 2 0 7", false, 7, 2, 1},
      {"1 2 3 4 5 1 0 1 6 7 8 1", true, 4, 1, 1},           // 12: the switch and step defaults
      {"1 2 3 4 5 1 0 1 6 7 8 0 0 0", false, 2, 0, 1},      // steps 0 clamped
      {"1 2 3 4 5 1 0 1 6 7 8 9 0 1000", false, 20, 2, 1},  // steps and mode clamped
      {"1 2 3 4 5 1 0 1 6 7 8 -3 1 3", true, 3, 0, 1},      // negative mode clamped
      {"1 2 3 4 5 1 0 1 6 7 8", true, 4, 0, 0x0000FF},      // 11: unchanged
      {"", true, 4, 0, 0x0000FF},                           // nothing: unchanged
  };
  for (const Case& c : cases) {
    MultigraphParams p = Defaults(0);
    p.ParamsFromText(c.line);
    EXPECT_EQ(p.Interpolated, c.interpolated) << c.line;
    EXPECT_EQ(p.StepCount, c.steps) << c.line;
    EXPECT_EQ(p.ColorMode, c.mode) << c.line;
    EXPECT_EQ(p.MinColor, c.minColor) << c.line;
  }
}

TEST(MultigraphParamsLine, TextRoundTrips) {
  MultigraphParams p = Defaults(0);
  p.ParamsFromText("10 20 30 40 50 1 0 1 60 70 80 1 0 9");
  MultigraphParams q = Defaults(0);
  q.ParamsFromText(p.ParamsToText());
  EXPECT_EQ(q.ParamsToText(), "10 20 30 40 50 1 0 1 60 70 80 1 0 9");
}

}  // namespace
}  // namespace qv
