/*
 * Pins down the array helpers: copies, fills, insertions, deletions, sorting, complex packing,
 * statistics that skip NoValue, and the logarithmic scales. The tests share no state; they build
 * small arrays and compare the results with values written out by hand or, for the heap sort, with
 * std::sort. Arrays can share their storage, so several tests also check that a source is
 * unchanged or that a result has storage of its own. Many expectations record edge rules that
 * callers can depend on, such as what an empty array or an index past the end gives.
 */
#include "numeric/array_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A std::vector works with the gmock matchers and compares element by element with ==.
std::vector<double> V(const arofdoubleM& a) {
  return a.ToVector();
}

// ---- Copies and fills

TEST(ArrayCopies, MatrixAndCubeCopiesAreIndependentAtEveryLevel) {
  // The rows differ in length on purpose: the copy has to keep the shape as well as the values.
  // One row of the copy is then written to and the other resized, so a row still shared with m
  // would show up in either check.
  ararofdoubleM m{arofdoubleM{1, 2, 3}, arofdoubleM{4}};
  ararofdoubleM copy = CopyDoubleMatrix(m);
  copy[0][1] = 20;
  copy[1].SetLength(3);
  EXPECT_THAT(V(m[0]), ElementsAre(1, 2, 3));
  EXPECT_EQ(m[1].Length(), 1);
  EXPECT_EQ(copy[0].Length(), 3);  // row lengths kept

  arararofdoubleM cube{ararofdoubleM{arofdoubleM{1}, arofdoubleM{2, 3}}};
  arararofdoubleM cube_copy = CopyDoubleCube(cube);
  cube_copy[0][1][0] = 7;
  // Replacing a whole row tests the middle level, where the write before it tested the elements.
  cube_copy[0][0] = arofdoubleM{9};
  EXPECT_EQ(cube[0][1][0], 2);
  EXPECT_EQ(cube[0][0][0], 1);

  arofstrM s{"a", "b"};
  arofstrM s_copy = CopyStrings(s);
  s_copy[0] = "z";
  EXPECT_EQ(s[0], "a");
  EXPECT_FALSE(CopyComplexMatrix(ararofcomplexM{arofcomplexM(2)})[0].SharesWith(arofcomplexM()));
}

TEST(ArrayFills, ZeroClearsTheBytesSoNegativeZeroBecomesPositive) {
  arofdoubleM a{1, 2, 3};
  FillDoubles(a, -0.0);
  for (double v : a) {
    EXPECT_EQ(v, 0.0);
    // -0.0 == 0.0 holds, so the comparison above cannot tell the two zeros apart; the sign bit
    // can.
    EXPECT_FALSE(std::signbit(v));
  }
  FillDoubles(a, -2.5);
  EXPECT_THAT(V(a), ElementsAre(-2.5, -2.5, -2.5));

  arofcomplexM c{{1, 2}, {3, 4}};
  FillComplexes(c, complex{-0.0, -0.0});
  for (const complex& z : c) EXPECT_FALSE(std::signbit(z.re) || std::signbit(z.im));
  FillComplexes(c, complex{0.0, -1.0});  // one part non-zero: stored as given
  EXPECT_EQ(c[1].im, -1.0);

  arofdoubleM empty;
  FillDoubles(empty, 0.0);
  EXPECT_EQ(empty.Length(), 0);
}

TEST(ArrayFills, FillEveryLevel) {
  // Planes and rows of unequal size, so a fill that took its bounds from the first row would miss
  // elements or run over.
  arararofdoubleM cube{ararofdoubleM{arofdoubleM(2), arofdoubleM(1)},
                       ararofdoubleM{arofdoubleM(3)}};
  FillDoubleCube(cube, NoValue);
  for (const ararofdoubleM& plane : cube)
    for (const arofdoubleM& row : plane)
      for (double v : row) EXPECT_EQ(v, NoValue);

  ararofcomplexM cm{arofcomplexM{{1, 1}}, arofcomplexM{{2, 2}, {3, 3}}};
  ClearComplexMatrix(cm);
  EXPECT_EQ(cm[1][1].re, 0.0);
  EXPECT_EQ(cm[1][1].im, 0.0);

  ararofintM im = MakeMatrix<arofintM>(2, 2);
  FillIntMatrix(im, -4);
  EXPECT_EQ(im[1][1], -4);
  ararofboolM bm = MakeMatrix<arofboolM>(1, 3);
  FillBoolMatrix(bm, true);
  EXPECT_TRUE(bm[0][2]);
}

// ---- Insertions and deletions

TEST(ArrayInsertions, InsertDoubleFollowsTheIndexAndValueRules) {
  // In the first case 2 and 3 move up one place and nothing is written to slot 1, so the old 2 is
  // still seen there. The same value in a new last slot has no old element to show and gives 0.
  struct Case {
    arofdoubleM a;
    int index;
    double value;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{1, 2, 3}, 1, NoValue, {1, 2, 2, 3}},  // slot opened only: keeps the moved element
      {{1, 2, 3}, 3, NoValue, {1, 2, 3, 0}},  // new last slot opened only: zero
      {{1, 2, 3}, 5, 7, {1, 2, 3, 7}},        // past the end appends
      {{1, 2}, -3, 7, {7, 1, 2}},             // negative counts as 0
      {{1, 2, 3}, 0, 9, {9, 1, 2, 3}},
      {{1, 2, 3}, 2, 9, {1, 2, 9, 3}},
      {{}, 0, 5, {5}},
  };
  for (const Case& c : cases) {
    // Taken before the call, so that a write through the source's storage would be noticed.
    const std::vector<double> before = V(c.a);
    EXPECT_THAT(V(InsertDouble(c.a, c.index, c.value)), ElementsAreArray(c.expected))
        << "index " << c.index << " value " << c.value;
    EXPECT_EQ(V(c.a), before);  // the source is not changed
  }
}

TEST(ArrayInsertions, OtherElementTypes) {
  // For ints 123456 acts as NoValue does for doubles: the slot is opened but not written. It reads
  // 0 at the end and the moved 4 at the front, while an ordinary value such as 3 is stored.
  EXPECT_THAT(InsertInt(arofintM{4, 5}, 9, 123456).ToVector(), ElementsAre(4, 5, 0));
  EXPECT_THAT(InsertInt(arofintM{4, 5}, 0, 123456).ToVector(), ElementsAre(4, 4, 5));
  EXPECT_THAT(InsertInt(arofintM{4, 5}, 1, 3).ToVector(), ElementsAre(4, 3, 5));

  // Index 4 is past the end of a one-element array, so the value lands in slot 1.
  const arofcomplexM c = InsertComplex(arofcomplexM{{1, 2}}, 4, complex{NoValue, 0});
  ASSERT_EQ(c.Length(), 2);
  EXPECT_EQ(c[1].re, NoValue);  // always stored
  const arofcomplexM c0 = InsertComplex(arofcomplexM{{1, 2}}, 0, complex{3, 4});
  EXPECT_EQ(c0[0].re, 3);
  EXPECT_EQ(c0[1].im, 2);

  EXPECT_THAT(InsertString(arofstrM{"a", "b"}, 0, "x").ToVector(), ElementsAre("x", "a", "b"));
  EXPECT_THAT(InsertString(arofstrM{"a"}, 8, "x").ToVector(), ElementsAre("a", "x"));

  // A value taken from the array itself, the result assigned back over the only
  // reference to the source.
  arofstrM s{"a long first string", "a long second string"};
  s = InsertString(s, 0, s[1]);
  EXPECT_THAT(s.ToVector(),
              ElementsAre("a long second string", "a long first string", "a long second string"));
}

TEST(ArrayDeletions, RemoveTheElementOrTheLastPastTheEnd) {
  struct Case {
    arofdoubleM a;
    int index;
    std::vector<double> expected;
  };
  // Index 7 in three elements removes the last one instead of failing, and deleting a sole element
  // leaves an empty array.
  const Case cases[] = {
      {{1, 2, 3}, 0, {2, 3}}, {{1, 2, 3}, 1, {1, 3}}, {{1, 2, 3}, 2, {1, 2}},
      {{1, 2, 3}, 7, {1, 2}}, {{5}, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> before = V(c.a);
    EXPECT_THAT(V(DeleteDouble(c.a, c.index)), ElementsAreArray(c.expected)) << c.index;
    EXPECT_EQ(V(c.a), before);
  }
  EXPECT_THAT(DeleteBool(arofboolM{true, false, true}, 0).ToVector(), ElementsAre(false, true));
  // An index equal to the length is already past the end, so the 3 goes.
  EXPECT_THAT(DeleteInt(arofintM{1, 2, 3}, 3).ToVector(), ElementsAre(1, 2));
  const arofcomplexM c = DeleteComplex(arofcomplexM{{1, 1}, {2, 2}, {3, 3}}, 1);
  ASSERT_EQ(c.Length(), 2);
  EXPECT_EQ(c[1].re, 3);
}

// A caller that must tell a match at 0 from no match has to compare element 0 itself, and check
// the length first, because an empty array answers 0 as well.
TEST(ArraySearch, IndexOfIntFindsTheFirstMatchAndAnswersZeroForNone) {
  const arofintM a{4, 7, 9, 7};
  EXPECT_EQ(IndexOfInt(a, 9), 2);
  EXPECT_EQ(IndexOfInt(a, 7), 1);
  EXPECT_EQ(IndexOfInt(a, 4), 0);
  EXPECT_EQ(IndexOfInt(a, 5), 0);  // no match reads like a match at 0
  EXPECT_EQ(IndexOfInt(arofintM(), 5), 0);
}

// EXPECT_DEBUG_DEATH expects the process to die with the given message in a debug build. With
// NDEBUG it simply runs the statement in this process, so the calls must also return there. Note
// that a negative index is a caller error for InsertInt and InsertString, while InsertDouble takes
// it as 0.
TEST(ArrayHelpersDeathTest, IndexCallerErrorsAreCaughtAndNeverWriteOutside) {
  const arofintM ints{1, 2};
  EXPECT_DEBUG_DEATH(InsertInt(ints, -1, 5), "below 0");
  EXPECT_DEBUG_DEATH(InsertString(arofstrM{"a"}, -1, "b"), "below 0");
  EXPECT_DEBUG_DEATH(DeleteDouble(arofdoubleM(), 0), "empty");
  EXPECT_DEBUG_DEATH(DeleteInt(ints, -2), "below 0");
  arofdoubleM keys{3, 1, 2};
  // One tag for three keys: sorting three entries would reach past the end of the tags.
  arofdoubleM short_tag{1};
  EXPECT_DEBUG_DEATH(HeapSortWithTag(keys, short_tag, 3), "past the end");
}

// ---- Exchanges and order

TEST(ArrayOrder, SwapsAndReversal) {
  arofdoubleM a{1};
  arofdoubleM b{2, 3};
  // A second reference to the first array's storage, by which it can be recognised in b after the
  // exchange.
  const arofdoubleM a_before = a;
  SwapDoubleArrays(a, b);
  EXPECT_TRUE(b.SharesWith(a_before));  // references exchanged, nothing copied
  EXPECT_EQ(a.Length(), 2);

  complex x{1, 2}, y{3, 4};
  SwapComplex(x, y);
  EXPECT_EQ(x.re, 3);
  EXPECT_EQ(y.im, 2);

  // An odd length, where the middle element stays in place; the single and empty arrays after it
  // are the cases with nothing to exchange.
  arofcomplexM c{{1, 0}, {2, 0}, {3, 0}};
  ReverseComplexes(c);
  EXPECT_EQ(c[0].re, 3);
  EXPECT_EQ(c[2].re, 1);
  arofcomplexM single{{5, 6}};
  ReverseComplexes(single);
  EXPECT_EQ(single[0].im, 6);
  arofcomplexM none;
  ReverseComplexes(none);
  EXPECT_EQ(none.Length(), 0);
}

// Equal keys cannot be told apart here, so this test checks the order of the values and not what
// happens to ties; the tag test below does that.
TEST(HeapSort, SortsAscendingThroughEachBranch) {
  const std::vector<std::vector<double>> cases = {
      {},
      {5},
      {1, 2, 3},
      {3, 2, 1},  // trivial, ordered, reversed
      {1, 1, 0},
      {2, 2},
      {3, 3, 1},
      {1, NoValue, -1, 0},  // ties, the mark
      {-0.5, 4, 4, 4, -7, 1e20, 0, 2, 2, 9},
  };
  for (const std::vector<double>& values : cases) {
    arofdoubleM a = arofdoubleM::FromVector(values);
    HeapSortDoubles(a);
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(V(a), expected);
  }

  // The fixed seed makes a failure repeatable. There are 41 possible values, so arrays of 42 or
  // more elements must contain ties, and the lengths cover both even and odd heaps.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> dist(-20, 20);
  for (int n = 2; n <= 60; ++n) {
    std::vector<double> values(n);
    for (double& v : values) v = dist(rng);
    arofdoubleM a = arofdoubleM::FromVector(values);
    HeapSortDoubles(a);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(V(a), values) << "n = " << n;
  }
}

// NaN compares false with everything, which breaks the ordering that std::sort needs with a plain
// <, so its place at the end is a rule of its own. NoValue is sorted as the ordinary large number
// it is.
TEST(SortDoubles, AscendingWithNaNLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  arofdoubleM a{3, nan, -1, NoValue, 0, nan, -1};
  SortDoubles(a);
  const std::vector<double> v = V(a);
  // The NaN entries are checked apart from the rest because NaN is not equal to itself.
  EXPECT_THAT(std::vector<double>(v.begin(), v.begin() + 5), ElementsAre(-1, -1, 0, 3, NoValue));
  EXPECT_TRUE(std::isnan(v[5]) && std::isnan(v[6]));
}

TEST(HeapSort, TagsFollowTheirKeys) {
  // A strictly descending run is reversed as a whole.
  arofdoubleM keys{3, 2, 1};
  arofdoubleM tag{30, 20, 10};
  HeapSortWithTag(keys, tag, 3);
  EXPECT_THAT(V(keys), ElementsAre(1, 2, 3));
  EXPECT_THAT(V(tag), ElementsAre(10, 20, 30));

  // The heap sort is not stable: with [1, 1, 0] the tags of the equal keys end up
  // exchanged (root and last exchanged, the new root sinks, then the top two swap).
  arofdoubleM tied{1, 1, 0};
  arofdoubleM tied_tag{10, 20, 30};
  HeapSortWithTag(tied, tied_tag, 3);
  EXPECT_THAT(V(tied), ElementsAre(0, 1, 1));
  EXPECT_THAT(V(tied_tag), ElementsAre(30, 20, 10));

  // Only the first n entries are sorted; the rest stay where they were.
  arofdoubleM k2{5, 9, 1, 7, -1};
  // The tags are built from their keys, ten times the key and its negative, so a wrong pairing is
  // easy to see: 7 must stay with 70 and -7. The last key, -1, is below the others and would move
  // to the front if n were ignored.
  arofdoubleM t1{50, 90, 10, 70, -10};
  arofdoubleM t2{-5, -9, -1, -7, 1};
  HeapSortWithTwoTags(k2, t1, t2, 4);
  EXPECT_THAT(V(k2), ElementsAre(1, 5, 7, 9, -1));
  EXPECT_THAT(V(t1), ElementsAre(10, 50, 70, 90, -10));
  EXPECT_THAT(V(t2), ElementsAre(-1, -5, -7, -9, 1));

  // With n = 1 there is nothing to order, so even a descending pair stays as it is.
  arofdoubleM untouched{2, 1};
  arofdoubleM untouched_tag{0, 0};
  HeapSortWithTag(untouched, untouched_tag, 1);
  EXPECT_THAT(V(untouched), ElementsAre(2, 1));
}

// ---- Complex packing

TEST(ComplexPacking, PairsOfDoublesAndBack) {
  const arofcomplexM c = DoublesToComplexes(arofdoubleM{1, 2, 3, 4, 5});
  ASSERT_EQ(c.Length(), 2);  // the odd last double is dropped
  EXPECT_EQ(c[0].re, 1);
  EXPECT_EQ(c[0].im, 2);
  EXPECT_EQ(c[1].re, 3);
  EXPECT_EQ(c[1].im, 4);
  EXPECT_THAT(V(ComplexesToDoubles(c)), ElementsAre(1, 2, 3, 4));
  // One double does not make a pair, so the result is empty.
  EXPECT_EQ(DoublesToComplexes(arofdoubleM{1}).Length(), 0);
  EXPECT_EQ(ComplexesToDoubles(arofcomplexM()).Length(), 0);
}

// ---- Counts, means and extremes

TEST(ValidStatistics, SkipTheNoValueMark) {
  const arofdoubleM a{1, NoValue, 2};
  EXPECT_EQ(CountValid(a), 2);
  EXPECT_EQ(SumValid(a), 3);
  EXPECT_EQ(MeanValid(a), 1.5);

  // An array of marks and an empty array must answer alike: the count and the sum are 0, but a
  // mean has no value and gives NoValue instead of dividing by 0.
  for (const arofdoubleM& none : {arofdoubleM{NoValue, NoValue}, arofdoubleM()}) {
    EXPECT_EQ(CountValid(none), 0);
    EXPECT_EQ(SumValid(none), 0);
    EXPECT_EQ(MeanValid(none), NoValue);
    EXPECT_EQ(TrimmedMeanValid(none), NoValue);
    EXPECT_EQ(MatrixMeanValid(ararofdoubleM{none, none}), NoValue);
  }
  EXPECT_EQ(MatrixMeanValid(ararofdoubleM()), NoValue);

  // Mean of row means, rows without a valid element left out.
  EXPECT_EQ(
      MatrixMeanValid(ararofdoubleM{arofdoubleM{1, 3}, arofdoubleM{NoValue}, arofdoubleM{10}}), 6);
}

TEST(ValidStatistics, TrimmedMeanDropsTheFarthestUntilAThirdIsLeft) {
  struct Case {
    arofdoubleM a;
    double expected;
  };
  // In the last case four valid values leave one. The mean 8.25 drops 0, the new mean 11 ties 10
  // with 12 and drops 10, and 11.5 ties 11 with 12 and drops 11. The mean has to be taken again
  // after each drop: with the first mean throughout, 10 would be left.
  const Case cases[] = {
      {{1, 2, 3, 100, 2, 2}, 2},       // 100, 1, 3 dropped; the rest equal their mean
      {{NoValue, 5, NoValue}, 5},      // one valid element
      {{1, 3}, 3},                     // equal deviations: the lower index is dropped first
      {{4, 4, 4, 4}, 4},               // nothing deviates
      {{0, 10, 11, 12, NoValue}, 12},  // keep = 1: 0, 10, 11 go (ties drop the lower index)
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedMeanValid(c.a), c.expected);
}

// Mode 0 takes any valid value, mode 1 those above 0 and mode 2 those below 0, ranked by
// magnitude, so -7 is the maximum of -5 and -7 there. Other modes give 0. When nothing qualifies,
// modes 1 and 2 return the same number for maximum and minimum, while mode 0 returns -1e20 and
// 1e20.
TEST(ValidExtremes, ModesAndTheirNoneValues) {
  struct Case {
    arofdoubleM a;
    int mode;
    double max, min;
  };
  const Case cases[] = {
      {{NoValue, -5, -7}, 0, -5, -7},
      {{NoValue, -5, -7}, 1, -1e20, -1e20},
      {{NoValue, -5, -7}, 2, -7, -5},
      {{NoValue, -5, -7}, 3, 0, 0},
      {{NoValue, -5, -7}, -1, 0, 0},
      {{3, -2, 0.5, 0}, 1, 3, 0.5},
      {{3, -2, 0.5, 0}, 2, -2, -2},
      {{}, 0, -1e20, 1e20},
      {{NoValue}, 1, -1e20, -1e20},
      {{NoValue}, 2, 1e20, 1e20},
      {{-1e30, std::nan("")}, 0, -1e30, -1e30},  // beyond the none value; NaN never qualifies
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaxValid(c.a, c.mode), c.max) << "mode " << c.mode;
    EXPECT_EQ(MinValid(c.a, c.mode), c.min) << "mode " << c.mode;
    // The empty row must add nothing: in the -1e30 case its own none value of -1e20 would
    // otherwise win.
    EXPECT_EQ(MatrixMaxValid(ararofdoubleM{arofdoubleM(), c.a}, c.mode), c.max);
    EXPECT_EQ(MatrixMinValid(ararofdoubleM{c.a}, c.mode), c.min);
  }
}

TEST(ValidExtremes, MatrixScansAllRowsAndTheFirstEqualWins) {
  const ararofdoubleM m1{arofdoubleM{5}, arofdoubleM{-3, 2}};
  const ararofdoubleM m2{arofdoubleM{1}, arofdoubleM{-3, -8}};
  EXPECT_EQ(MatrixMinValid(m1, 1), 2);
  EXPECT_EQ(MatrixMaxValid(m2, 2), -8);
  EXPECT_EQ(MatrixMaxValid(m1, 0), 5);
  EXPECT_EQ(MatrixMinValid(m2, 0), -8);
  EXPECT_EQ(MatrixMaxValid(ararofdoubleM(), 0), -1e20);
  EXPECT_EQ(MatrixMinValid(ararofdoubleM{arofdoubleM{NoValue}}, 0), 1e20);

  // The two zeros compare equal, so the sign bit shows which one was kept: the first met, across
  // rows too.
  EXPECT_FALSE(std::signbit(MaxValid(arofdoubleM{0.0, -0.0}, 0)));
  EXPECT_TRUE(std::signbit(MaxValid(arofdoubleM{-0.0, 0.0}, 0)));
  EXPECT_TRUE(std::signbit(MatrixMinValid(ararofdoubleM{arofdoubleM{-0.0}, arofdoubleM{0.0}}, 0)));
}

TEST(DoublesAlmostEqual, RelativeToleranceAndLengths) {
  EXPECT_TRUE(DoublesAlmostEqual(arofdoubleM(), arofdoubleM(), 0));
  // Different lengths are unequal whatever the tolerance.
  EXPECT_FALSE(DoublesAlmostEqual(arofdoubleM{1}, arofdoubleM{1, 1}, 1));
  EXPECT_TRUE(DoublesAlmostEqual(arofdoubleM{100, NoValue}, arofdoubleM{100.5, NoValue}, 0.01));
  // One element is enough to fail: 1 and 1.1 differ by about 9 percent, against 5 allowed.
  EXPECT_FALSE(DoublesAlmostEqual(arofdoubleM{100, 1}, arofdoubleM{100, 1.1}, 0.05));
  EXPECT_TRUE(DoublesAlmostEqual(arofdoubleM{0}, arofdoubleM{1e-12}, 1e-3));  // 1e-9 guard
  EXPECT_FALSE(DoublesAlmostEqual(arofdoubleM{std::nan("")}, arofdoubleM{1}, 1));
}

// ---- Element-wise transforms

TEST(ElementTransforms, LogarithmAndExponential) {
  // Arguments of 0 and below are passed to the logarithm without a guard, so they give minus
  // infinity and NaN, not NoValue.
  const arofdoubleM a{1, std::exp(2.0), 0, -1};
  const arofdoubleM ln = LnDoubles(a);
  EXPECT_EQ(ln[0], 0);
  EXPECT_DOUBLE_EQ(ln[1], 2);
  EXPECT_EQ(ln[2], -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(ln[3]));
  EXPECT_EQ(a[0], 1);  // a new array

  // The empty middle row must survive both transforms, so that row indexes still match.
  const ararofdoubleM m{arofdoubleM{0, 1}, arofdoubleM{}, arofdoubleM{-2}};
  const ararofdoubleM e = ExpDoubleMatrix(m);
  ASSERT_EQ(e.Length(), 3);
  EXPECT_EQ(e[0][0], 1);
  EXPECT_DOUBLE_EQ(e[0][1], std::exp(1.0));
  EXPECT_EQ(e[1].Length(), 0);
  const ararofdoubleM back = LnDoubleMatrix(e);
  EXPECT_DOUBLE_EQ(back[2][0], -2);
  EXPECT_FALSE(back[0].SharesWith(e[0]));
  EXPECT_EQ(ExpDoubles(arofdoubleM{1000})[0], std::numeric_limits<double>::infinity());
}

// The values fit sign(v) · log10(|v| / zone + 1): 9 with zone 1 gives log10(10) = 1, and -990 with
// zone 10 gives -log10(100) = -2. The inverse is -10 · (100 - 1) = -990.
TEST(SignedLogScale, ClosedFormsAndRoundTrip) {
  EXPECT_DOUBLE_EQ(SignedLog10(9, 1), 1);
  EXPECT_DOUBLE_EQ(SignedLog10(-990, 10), -2);
  EXPECT_EQ(SignedLog10(0, 5), 0);
  EXPECT_DOUBLE_EQ(SignedExp10(-2, 10), -990);

  for (double zone : {0.01, 1.0, 25.0}) {
    for (double v : {-1e4, -3.5, -1e-3, 0.0, 2e-6, 0.7, 42.0, 1e6}) {
      // The tolerance includes zone because a value far below it loses digits when added to 1: for
      // v = 2e-6 and zone 25 the ratio is 8e-8, and a purely relative bound of 1e-12 would be too
      // tight.
      EXPECT_NEAR(SignedExp10(SignedLog10(v, zone), zone), v, 1e-12 * (std::fabs(v) + zone))
          << "v " << v << " zone " << zone;
    }
  }
}

}  // namespace
}  // namespace qv
