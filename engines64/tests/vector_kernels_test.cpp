/*
 * Pins down the results of the array and complex-number kernels, mostly by exact comparison. The
 * sums are checked against plain loops that add in the same lane order, since floating-point
 * addition in another order can round differently. The remaining tests cover edge cases: empty
 * arrays, an index past the end, equal interpolation points, the branches of the logarithm and the
 * clamped exponential.
 */
#include "engines64/vector_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv::engine64 {
namespace {

// Values whose sums depend on the order they are added in.
arofsingleM Ragged(int n, float scale) {
  // Every third element is 10000 times larger, so small terms lose different bits depending on
  // what they are added to.
  arofsingleM a(n);
  for (int i = 0; i < n; ++i) a[i] = scale * (1.0f + 1e-3f * i) * (i % 3 == 0 ? 1e4f : 1.0f);
  return a;
}

// The sum order the kernels promise: four lanes over the first n rounded down to 4,
// added ((0 + 1) + 2) + 3, then the rest one by one.
float LaneReference(const arofsingleM& a, const arofsingleM& b) {
  const int n = a.Length(), m = n - n % 4;
  float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < m; ++i) lane[i % 4] += a[i] * b[i];
  float sum = ((lane[0] + lane[1]) + lane[2]) + lane[3];
  for (int i = m; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

TEST(VectorKernels, BlockAndScalarPartsMatchTheReference) {
  // The sizes straddle the block lengths 4 and 8: empty, a tail only for the blocks of 8 (5 and
  // 7), one full block, one block plus one element, and two blocks plus one.
  for (int n : {0, 5, 7, 8, 9, 17}) {
    SCOPED_TRACE(n);
    const arofsingleM a = Ragged(n, 1.0f), b = Ragged(n, -0.37f);
    EXPECT_EQ(DotSingles(a, b), LaneReference(a, b));
    EXPECT_EQ(SumSquaresSingles(a), LaneReference(a, a));

    // The kernels overwrite their first argument, so each works on a clone and a stays intact for
    // the expected values.
    arofsingleM mul = a.Clone(), add = a.Clone(), scale = a.Clone(), axpy = a.Clone();
    MulSingles(mul, b);
    AddSingles(add, b);
    ScaleSingles(scale, 0.3f);
    AxpySingles(axpy, b, 0.3f);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(mul[i], a[i] * b[i]);
      EXPECT_EQ(add[i], a[i] + b[i]);
      EXPECT_EQ(scale[i], a[i] * 0.3f);
      // The kernel rounds the product and then the sum; a fused multiply-add on one side only
      // could break this equality.
      EXPECT_EQ(axpy[i], a[i] + b[i] * 0.3f);
    }

    arofdoubleM x(n), y(n);
    for (int i = 0; i < n; ++i) {
      x[i] = 1.0 + 1e-9 * i * (i % 2 ? 1e8 : 1.0);
      y[i] = 0.1 * (i + 1);
    }
    arofdoubleM sum = x.Clone();
    AddDoubles(sum, y);
    for (int i = 0; i < n; ++i) EXPECT_EQ(sum[i], x[i] + y[i]);
    // Two lanes (even and odd) over n rounded down to 4, then the rest.
    const int m = n - n % 4;
    double even = 0.0, odd = 0.0;
    // The conditional picks the accumulator itself, so even and odd indices add into separate
    // sums.
    for (int i = 0; i < m; ++i) (i % 2 ? odd : even) += x[i] * y[i];
    double expected = even + odd;
    for (int i = m; i < n; ++i) expected += x[i] * y[i];
    EXPECT_EQ(DotDoublesRange(x, y, 0, 0, n), expected);
  }
}

TEST(VectorKernels, ArrayRoutines) {
  arofdoubleM a{1.0, 2.0, 4.0};
  EXPECT_EQ(MeanDoubles(a), 7.0 / 3.0);
  EXPECT_EQ(MeanDoubles(arofdoubleM()), 0.0);
  // A range inside both arrays at different offsets.
  EXPECT_EQ(DotDoublesRange(a, arofdoubleM{9.0, 1.0, 1.0}, 1, 1, 2), 6.0);

  const arofcomplexM c{{1, 1}, {2, 2}, {3, 3}};
  arofcomplexM out;
  DeleteComplexAt(out, c, 1);
  ASSERT_EQ(out.Length(), 2);
  EXPECT_EQ(out[1].re, 3.0);
  DeleteComplexAt(out, c, 7);  // beyond the end: the last goes
  ASSERT_EQ(out.Length(), 2);
  EXPECT_EQ(out[1].re, 2.0);

  // With both x values equal there is no slope, and the first y is returned.
  EXPECT_EQ(LinearBetween(5.0, 2.0, 2.0, 7.0, 9.0), 7.0);
  EXPECT_EQ(LinearBetween(3.0, 2.0, 4.0, 10.0, 20.0), 15.0);
  // Each table entry is a pair: re holds the abscissa and im the value there.
  const arofcomplexM table{{0.0, 10.0}, {10.0, 20.0}};
  EXPECT_EQ(InterpolateTable(-5.0, table), 10.0);
  // 10 + (20 - 10) * 2.5 / 10 = 12.5; the calls around it lie outside the table and take the end
  // values.
  EXPECT_EQ(InterpolateTable(2.5, table), 12.5);
  EXPECT_EQ(InterpolateTable(50.0, table), 20.0);
  EXPECT_EQ(InterpolateTable(3.0, arofcomplexM{{1.0, 4.0}}), 4.0);
  EXPECT_EQ(InterpolateTable(3.0, arofcomplexM()), 0.0);
}

TEST(VectorKernels, ComplexArithmetic) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    complex z;
    double re, im;
  };
  // One case for each way the argument is chosen. The negative real axis gives +pi, and (-1, -1)
  // gives atan(1) - pi = -3 pi / 4.
  for (const Case& c : {Case{{-1, 0}, 0.0, pi}, Case{{0, -1}, 0.0, -pi / 2}, Case{{0, 2}, std::log(2.0), pi / 2},
                        Case{{-1, -1}, std::log(std::sqrt(2.0)), -3 * pi / 4}, Case{{3, 0}, std::log(3.0), 0.0}}) {
    complex out;
    ComplexLog(out, c.z);
    EXPECT_DOUBLE_EQ(out.re, c.re);
    EXPECT_DOUBLE_EQ(out.im, c.im);
  }
  complex e;
  ComplexExpClamped(e, complex{1000.0, 0.0});
  EXPECT_EQ(e.re, std::exp(80.0));
  EXPECT_EQ(e.im, 0.0);
  ComplexExpClamped(e, complex{-1000.0, 0.0});
  EXPECT_EQ(e.re, std::exp(-80.0));
  complex m;
  // (1 + 2i)(3 + 4i): the real part is 3 - 8 and the imaginary part 6 + 4.
  ComplexMul(m, complex{1, 2}, complex{3, 4});
  EXPECT_EQ(m.re, -5.0);
  EXPECT_EQ(m.im, 10.0);
}

}  // namespace
}  // namespace qv::engine64
