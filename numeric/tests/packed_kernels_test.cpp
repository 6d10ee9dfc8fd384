#include "numeric/packed_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace qv {
namespace {

// Integer-valued products whose sums are exact in any order, so a dropped or
// doubled element shows up whatever the summation order.
arofdoubleM Ramp(int n, double start) {
  arofdoubleM a(n);
  for (int i = 0; i < n; ++i) a[i] = start + i;
  return a;
}

TEST(DotDoubles, MatchesAPlainSumForEveryRemainder) {
  for (int n = 1; n <= 9; ++n) {
    const arofdoubleM a = Ramp(n, 1);
    arofdoubleM b(n);
    for (int i = 0; i < n; ++i) b[i] = std::ldexp(1.0, i);  // 1, 2, 4, ...: each term distinct
    double expected = 0;
    for (int i = 0; i < n; ++i) expected += a[i] * b[i];
    EXPECT_EQ(DotDoubles(a, b), expected) << "n = " << n;
  }
}

TEST(DotDoubles, UsesOnlyTheLengthOfTheFirstArray) {
  const arofdoubleM a{1, 2, 3};
  const arofdoubleM b{1, 1, 1, 1000, 1000};
  EXPECT_EQ(DotDoubles(a, b), 6);
}

// Sums where 2^53 + 1 rounds back to 2^53, so the grouping shows in the result.
// b is all ones, so the products are the elements of a.
TEST(DotDoubles, KeepsTheLaneOrderThatDecidesTheLastBits) {
  const double big = std::ldexp(1.0, 53);
  struct Case {
    const char* what;
    arofdoubleM a;
    double expected;
  };
  const Case cases[] = {
      // (p2 + p0) + (p3 + p1); summed left to right it gives -1, right to left 1.
      {"one block: two lanes", {big, 1, -big, -1}, 0},
      // ((p3 + p0) + p1) + (p4 + p2): the single product joins the first element of
      // the high lane, where it is lost; in the low lane or in plain order it gives 1.
      {"remainder into the high lane", {1, -big, 0, big, 0}, 0},
      // hi0 = (p4 + p1) + p0: the remainder runs from the highest index down; the
      // other way round gives 2, and plain sums give 2 or 0.
      {"remainder from the top", {-big, 1, 1, 0, big, 0}, 1},
  };
  for (const Case& c : cases) {
    const arofdoubleM ones(c.a.Length(), 1.0);
    EXPECT_EQ(DotDoubles(c.a, ones), c.expected) << c.what;
    EXPECT_EQ(detail::DotDoublesScalar(c.a.data(), ones.data(), c.a.Length()), c.expected)
        << c.what;
  }
}

TEST(DotDoubles, PortablePathAgreesBitForBit) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1e3, 1e3);
  for (int n = 1; n <= 40; ++n) {
    arofdoubleM a(n), b(n);
    for (int i = 0; i < n; ++i) {
      a[i] = dist(rng) * std::pow(10.0, i % 7 - 3);
      b[i] = dist(rng);
    }
    const double packed = DotDoubles(a, b);
    const double scalar = detail::DotDoublesScalar(a.data(), b.data(), n);
    EXPECT_EQ(std::memcmp(&packed, &scalar, sizeof(double)), 0) << "n = " << n;
  }
}

TEST(MulDoublesInPlace, MultipliesEveryElementAndReturnsTheSameArray) {
  for (int n = 1; n <= 9; ++n) {
    arofdoubleM a = Ramp(n, 1);
    const arofdoubleM b = Ramp(n + 2, 10);  // longer b: its tail is not used
    arofdoubleM result = MulDoublesInPlace(a, b);
    EXPECT_TRUE(result.SharesWith(a));
    ASSERT_EQ(a.Length(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], (1.0 + i) * (10.0 + i)) << "n = " << n;
  }
}

TEST(PackedKernels, EmptyArraysThrowARangeError) {
  arofdoubleM empty;
  arofdoubleM one{2};
  EXPECT_THROW(DotDoubles(empty, one), std::out_of_range);
  EXPECT_THROW(DotDoubles(one, empty), std::out_of_range);
  EXPECT_THROW(MulDoublesInPlace(empty, one), std::out_of_range);
  EXPECT_THROW(MulDoublesInPlace(one, empty), std::out_of_range);
  EXPECT_EQ(one[0], 2);
}

TEST(PackedKernelsDeathTest, ShorterSecondArrayIsACallerError) {
  arofdoubleM a{1, 2, 3, 4, 5};
  const arofdoubleM b{1, 1};
  EXPECT_DEBUG_DEATH(DotDoubles(a, b), "shorter");
  EXPECT_DEBUG_DEATH(MulDoublesInPlace(a, b), "shorter");
}

}  // namespace
}  // namespace qv
