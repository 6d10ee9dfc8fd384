/*
 * Checks the conversion between cone widths and their text. Widths given as fractions are shown
 * and typed in per cent, so 0.25 reads 25, while widths in metres pass unchanged.
 */
#include "mainwindow/tdem_cone.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TdemCone, FractionsShowInPerCentAndComeBackAsFractions) {
  EXPECT_EQ(ConeWidthText(0.25, false), "25");
  EXPECT_EQ(ConeWidthText(12.5, true), "12.5");
  TdemCone cone;
  ASSERT_TRUE(TakeConeWidths("25", "150", false, cone));
  EXPECT_DOUBLE_EQ(cone.top, 0.25);
  EXPECT_DOUBLE_EQ(cone.bottom, 1.5);
  EXPECT_FALSE(cone.inMeters);
  ASSERT_TRUE(TakeConeWidths("3", "40.5", true, cone));
  EXPECT_DOUBLE_EQ(cone.top, 3.0);
  EXPECT_DOUBLE_EQ(cone.bottom, 40.5);
  EXPECT_TRUE(cone.inMeters);
}

TEST(TdemCone, BothWidthsMustBeNumbersNotAbove10000) {
  const struct {
    const char* top;
    const char* bottom;
  } refused[] = {{"10001", "1"}, {"1", "1e5"}, {"abc", "1"}, {"1", ""}};
  // The cone is prefilled, so a refusal that had already stored the valid one of the two widths
  // would show.
  for (const auto& c : refused) {
    TdemCone cone{0.1, 0.2, false};
    EXPECT_FALSE(TakeConeWidths(c.top, c.bottom, false, cone)) << c.top << " " << c.bottom;
    EXPECT_EQ(cone.top, 0.1);
    EXPECT_EQ(cone.bottom, 0.2);
  }
  TdemCone cone;
  // The upper limit itself and a zero width are both accepted.
  EXPECT_TRUE(TakeConeWidths("10000", "0", true, cone));
  EXPECT_EQ(cone.top, 10000.0);
}

}  // namespace
}  // namespace qv
