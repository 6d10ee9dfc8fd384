/*
 * Tests the geometry and text helpers: distance along a ground line and its inverse, linear
 * interpolation, lists without duplicates, a stable sort, and filters for text and file names.
 * Points are complex numbers with x in the real part and height in the imaginary part. The
 * distance tests build on each other, as TopoDistance serves to check TopoDistancesToX. The
 * expected values also fix what happens on empty input, at missing values and exactly at a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataio/point_sets.h"
#include "dataio/text_filters.h"
#include "dataio/topo_distance.h"

namespace qv {
namespace {

arofcomplexM Line(std::initializer_list<complex> points) {
  return arofcomplexM(points);
}

TEST(TopoDistanceTest, FlatSlopeAndExtension) {
  const arofcomplexM flat = Line({{0, 5}, {10, 5}, {20, 5}});
  EXPECT_DOUBLE_EQ(TopoDistance(flat, 3, 17), 14);
  EXPECT_DOUBLE_EQ(TopoDistance(flat, 17, 3), 14);
  // Without ground points the distance is the plain difference in x.
  EXPECT_DOUBLE_EQ(TopoDistance(arofcomplexM(), -2, 5), 7);

  const arofcomplexM slope = Line({{0, 0}, {10, 10}});
  EXPECT_DOUBLE_EQ(TopoDistance(slope, 0, 10), 10 * std::sqrt(2.0));
  // Left of the first point the ground is level at its height.
  EXPECT_DOUBLE_EQ(TopoDistance(slope, -5, 10), 5 + 10 * std::sqrt(2.0));
  // Across several segments: 3-4-5 triangles.
  const arofcomplexM zigzag = Line({{0, 0}, {3, 4}, {6, 0}, {9, 4}});
  EXPECT_DOUBLE_EQ(TopoDistance(zigzag, 0, 9), 15);
  // Both ends halve a segment of length 5, so the path is 2.5 + 5 + 2.5 = 10.
  EXPECT_DOUBLE_EQ(TopoDistance(zigzag, 1.5, 7.5), 2.5 + 5 + 2.5);
}

TEST(TopoDistanceTest, DistancesToXInvertTheDistanceAlongTheGround) {
  const arofdoubleM d{0, 1, 2.5, 7};
  const arofdoubleM flat = TopoDistancesToX(arofcomplexM(), 0, 0, d);
  EXPECT_TRUE(SameValues(flat, d));
  // A level line starting at the reference vertex, walked beyond its last point.
  const arofdoubleM level = TopoDistancesToX(Line({{0, 5}, {4, 5}}), 0, 0, d);
  ASSERT_EQ(level.Length(), d.Length());
  for (int i = 0; i < d.Length(); ++i) EXPECT_NEAR(level[i], d[i], 1e-9) << i;

  const arofcomplexM zigzag = Line({{0, 0}, {3, 4}, {6, 0}, {9, 4}});
  const arofdoubleM distances{-3, 0, 2, 5, 8.5, 14};
  const double x0 = 1.5, d0 = 2.0;  // x0 splits the first segment
  // Each result lies distance - d0 along the ground from x0, to the left if negative. For -3 that
  // is -5: 2.5 back to the first vertex, then 2.5 on level ground, giving x = -2.5.
  const arofdoubleM x = TopoDistancesToX(zigzag, x0, d0, distances);
  for (int i = 0; i < distances.Length(); ++i) {
    // TopoDistance has no sign, so the side of x0 supplies it before comparing.
    const double along = TopoDistance(zigzag, x0, x[i]);
    EXPECT_NEAR(x[i] >= x0 ? along : -along, distances[i] - d0, 1e-9) << i;
  }
}

TEST(LinearLookupTest, SegmentsEndsAndSharedNodes) {
  const arofdoubleM xs{0, 10, 20}, ys{0, 100, 0};
  EXPECT_DOUBLE_EQ(LinearLookup(xs, ys, 5), 50);
  EXPECT_DOUBLE_EQ(LinearLookup(xs, ys, 10), 100);
  EXPECT_DOUBLE_EQ(LinearLookup(xs, ys, -10), -100);  // extended
  EXPECT_DOUBLE_EQ(LinearLookup(xs, ys, 30), -100);
  // Empty tables give 0 and are not an error.
  EXPECT_EQ(LinearLookup(arofdoubleM(), arofdoubleM(), 3), 0);
}

TEST(PointSetsTest, UniquePointsValuesAndIndexes) {
  arofcomplexM points;
  AddUniqueXZPoint(points, {1, 2}, 0.00001);
  AddUniqueXZPoint(points, {1, 3}, 0.00001);
  AddUniqueXZPoint(points, {1, 2}, 0.00001);
  AddUniqueXZPoint(points, {NoValue, 2}, 0.00001);
  // The repeated point and the one without an x are both left out.
  EXPECT_EQ(points.Length(), 2);

  EXPECT_EQ(FindXZPointIndex(points, {1, 2}, 0.001), 0);
  EXPECT_EQ(FindXZPointIndex(points, {1, 3}, 0.001), 1);
  // No match also gives 0, the same as a match on the first point, so the result alone cannot tell
  // them apart.
  EXPECT_EQ(FindXZPointIndex(points, {9, 9}, 0.001), 0);
  EXPECT_EQ(FindXZPointIndex(points, {1, 2}, 2), 1);  // the last match

  arofdoubleM values;
  AddUniqueValue(values, 0.5, 1);
  AddUniqueValue(values, 0.5, 1.4);
  // With a tolerance of 0.5, 1.4 counts as the 1 already held, while 1.5, exactly the tolerance
  // away, is new.
  AddUniqueValue(values, 0.5, 1.5);
  AddUniqueValue(values, 0.5, NoValue);
  EXPECT_TRUE(SameValues(values, arofdoubleM{1, 1.5}));

  arofintM ints;
  for (int k : {3, 1, 3, 2, 1}) AddUniqueInt(ints, k);
  // Values stay in the order of first appearance and are not sorted.
  EXPECT_TRUE(SameValues(ints, arofintM{3, 1, 2}));
}

TEST(PointSetsTest, SortByXKeepsTheOrderOfEqualX) {
  // The height numbers the points in input order, so the expected list shows that x = 1 keeps 1
  // before 3. NaN goes last; it compares false with everything, so a plain less-than on x would
  // give the sort no valid order.
  arofcomplexM points = Line({{3, 0}, {1, 1}, {2, 2}, {1, 3}, {NAN, 4}, {0, 5}});
  SortPointsByX(points);
  const double z[] = {5, 1, 3, 2, 0, 4};
  for (int i = 0; i < points.Length(); ++i) EXPECT_EQ(points[i].im, z[i]) << i;
}

// What a message quotes of a file: readable text stays, bytes that are no character
// of printable ASCII or UTF-8 become "?", so that a binary file cannot spoil a message.
TEST(TextFiltersTest, QuotableTextKeepsCharactersAndMarksTheRest) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string quoted;
  };
  const Case cases[] = {
      {"c1 c2 ro_a", 40, "c1 c2 ro_a"},
      {"\x01tab\there", 40, "?tab?here"},
      {"\xce\xa9\xc2\xb7m", 40, "\xce\xa9\xc2\xb7m"},  // UTF-8 stays whole
      {"\xb5V", 40, "?V"},                             // Latin-1
      {"ab\xc3", 40, "ab?"},                           // cut in a character
      {"\xed\xa0", 40, "??"},                          // no character
      {"abcdef", 3, "abc..."},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotableText(c.text, c.max), c.quoted) << c.text;
}

TEST(TextFiltersTest, DigitsFieldsAndExtensions) {
  // Each character that is not a digit becomes one blank, which keeps the length and separates the
  // numbers.
  EXPECT_EQ(DigitsAsFields("ipi12a3"), "   12 3");
  EXPECT_EQ(NumericAsFields("t=0.25s"), "  0.25 ");
  EXPECT_EQ(DigitsOnly("a1b22"), "122");
  EXPECT_EQ(NonDigitsOnly("a1b22"), "ab");
  EXPECT_EQ(CommasToBlanks("1,2,,3"), "1 2  3");
  EXPECT_EQ(LowerCaseAscii("C1Z \xc9"), "c1z \xc9");
  EXPECT_EQ(LowerExtension("/data/Line.A.QVD"), ".qvd");
  // Only a dot in the file name counts, not one in a folder name.
  EXPECT_EQ(LowerExtension("/data.d/line"), "");
  EXPECT_EQ(NameWithoutFolder("/a/b/c.qvd"), "c.qvd");
  EXPECT_EQ(ChangeExtension("/a.b/line.qvd", ".cfg"), "/a.b/line.cfg");
  EXPECT_EQ(ChangeExtension("/a.b/line", ".cfg"), "/a.b/line.cfg");
}

}  // namespace
}  // namespace qv
