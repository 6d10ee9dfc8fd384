/*
 * Checks whether two segments meet, and where, over a table of hand-made pairs. A touch at an end
 * counts as meeting. Parallel, collinear and zero-length pairs count as not meeting, even where
 * they share points.
 */
#include "presentation/segment_intersection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(SegmentIntersection, CrossingsEndsAndParallels) {
  struct Case {
    const char* name;
    complex p1, p2, q1, q2;
    bool meet;
    complex at;
  };
  // The last case climbs 30 over a width of 17.3, so 10 to the right of its start the height is
  // 300 / 17.3, about 17.34, well inside the upright probe.
  const Case cases[] = {
      {"an X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {"a T touching at an end", {0, 0}, {10, 0}, {4, 0}, {4, 7}, true, {4, 0}},
      {"ends meeting", {0, 0}, {2, 2}, {2, 2}, {5, 0}, true, {2, 2}},
      {"the lines meet beyond the first segment", {0, 0}, {1, 1}, {0, 10}, {10, 0}, false, {}},
      {"the lines meet beyond the second segment", {0, 0}, {10, 10}, {0, 10}, {4, 6}, false, {}},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
      {"collinear and overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {}},
      {"a degenerate segment", {3, 3}, {3, 3}, {0, 0}, {10, 10}, false, {}},
      {"steep against a probe",
       {20, 0},
       {37.3, 30},
       {30, -0.1},
       {30, 30.1},
       true,
       {30, 30 * 10 / 17.3}},
  };
  for (const Case& c : cases) {
    // No expected crossing lies at -1, so this start value shows in the else branch whether a
    // failed call wrote to the output.
    complex at{-1, -1};
    EXPECT_EQ(SegmentIntersection(c.p1, c.p2, c.q1, c.q2, at), c.meet) << c.name;
    if (c.meet) {
      EXPECT_NEAR(at.re, c.at.re, 1e-12) << c.name;
      EXPECT_NEAR(at.im, c.at.im, 1e-12) << c.name;
    } else {
      EXPECT_EQ(at.re, -1) << c.name;  // left alone
    }
  }
  // Order does not matter for whether they meet.
  complex a, b;
  EXPECT_TRUE(SegmentIntersection({10, 10}, {0, 0}, {10, 0}, {0, 10}, a));
  EXPECT_TRUE(SegmentIntersection({10, 0}, {0, 10}, {0, 0}, {10, 10}, b));
  EXPECT_NEAR(a.re, b.re, 1e-12);
  // NaN coordinates never meet.
  complex n{-1, -1};
  EXPECT_FALSE(SegmentIntersection({NAN, 0}, {1, 1}, {0, 1}, {1, 0}, n));
}

}  // namespace
}  // namespace qv
