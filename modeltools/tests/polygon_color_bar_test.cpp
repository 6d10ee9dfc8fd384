/*
 * Tests the two directions of a colour bar: from a height fraction to a value, and from a value to
 * a pixel row. Mode 0 is linear and mode 1 logarithmic; both functions return an empty result when
 * no position can be computed.
 */
#include "modeltools/polygon_color_bar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(PolygonColorBar, AClickPicksTheValueAtItsHeight) {
  EXPECT_NEAR(*ColorBarValueAt(1, 1, 100, 0.5), 10, 1e-12);
  EXPECT_NEAR(*ColorBarValueAt(1, 1, 100, 0.0), 1, 1e-12);
  EXPECT_NEAR(*ColorBarValueAt(1, 1, 100, 1.0), 100, 1e-12);
  // Linear: -2 + 0.25 · 8 = 0.
  EXPECT_NEAR(*ColorBarValueAt(0, -2, 6, 0.25), 0, 1e-12);
}

TEST(PolygonColorBar, LimitsThatCannotPlaceAValueChangeNothing) {
  struct Case {
    int mode;
    double lo, hi;
  };
  for (const Case& c : {Case{0, 5, 5}, Case{1, 5, 5}, Case{1, 0, 100}, Case{1, -1, 100},
                        Case{1, 1, 0}, Case{2, 1, 100}, Case{0, 0, NAN}}) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.lo << " " << c.hi);
    EXPECT_FALSE(ColorBarValueAt(c.mode, c.lo, c.hi, 0.5));
    EXPECT_FALSE(ColorBarMarkerRow(c.mode, 10, c.lo, c.hi, 0, 100));
  }
}

TEST(PolygonColorBar, TheMarkerRowInvertsTheClick) {
  // Bar from row 20 to row 220.
  EXPECT_EQ(*ColorBarMarkerRow(1, 10, 1, 100, 20, 220), 120);
  EXPECT_EQ(*ColorBarMarkerRow(1, 1, 1, 100, 20, 220), 220);
  // Rows grow downward, so 75 of 100 lies at 220 - 0.75 · 200 = 70.
  EXPECT_EQ(*ColorBarMarkerRow(0, 75, 0, 100, 20, 220), 70);
  EXPECT_FALSE(ColorBarMarkerRow(1, 0, 1, 100, 20, 220));  // no logarithm
  // The computed row would be far too large for an int.
  EXPECT_FALSE(ColorBarMarkerRow(0, 1e300, 0, 1, 20, 220));
}

}  // namespace
}  // namespace qv
