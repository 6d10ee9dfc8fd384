#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "numeric/complex_band.h"
#include "numeric/testing/dense_solve.h"

namespace qv {
namespace {

using C = std::complex<double>;

// A random complex-symmetric band matrix of n rows and half bandwidth h, made strongly
// diagonal so that the factorisation needs no pivoting, and its dense twin.
struct BandCase {
  ararofcomplexM band;
  std::vector<std::vector<C>> dense;
};

BandCase RandomBand(int n, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  BandCase c;
  c.band.SetLength(n);
  c.dense.assign(n, std::vector<C>(n));
  for (int r = 0; r < n; ++r) {
    c.band[r].SetLength(h + 1);
    for (int col = std::max(0, r - h); col <= r; ++col) {
      C v(u(rng), u(rng));
      if (col == r) v += C(2.0 * h + 3.0, 1.5);
      c.band[r][h - (r - col)] = {v.real(), v.imag()};
      c.dense[r][col] = v;
      c.dense[col][r] = v;
    }
  }
  return c;
}

using qv::testing::DenseSolve;

TEST(ComplexBand, LDLTMatchesADenseSolveForManyShapes) {
  // (nodes, half bandwidth): ordinary meshes, one node column (fewer nodes than the
  // band is wide), a band of zero width and a single node.
  const int shapes[][2] = {{40, 6}, {25, 1}, {7, 7}, {4, 9}, {5, 0}, {1, 3}};
  unsigned seed = 1;
  for (const auto& s : shapes) {
    const int n = s[0], h = s[1];
    BandCase c = RandomBand(n, h, seed++);
    arofcomplexM b(n);
    std::vector<C> bd(n);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < n; ++i) {
      b[i] = {u(rng), u(rng)};
      bd[i] = C(b[i].re, b[i].im);
    }
    const std::vector<C> expected = DenseSolve(c.dense, bd);
    ASSERT_TRUE(FactorBandLDLT(c.band).Ok()) << n << " " << h;
    arofcomplexM x;
    SolveBandLDLT(c.band, b, x);
    SolveBandLDLT(c.band, b, b);  // in place
    double norm = 0.0;
    for (const C& e : expected) norm = std::max(norm, std::abs(e));
    for (int i = 0; i < n; ++i) {
      EXPECT_LT(std::abs(C(x[i].re, x[i].im) - expected[i]), 1e-10 * norm)
          << n << " " << h << " " << i;
      EXPECT_EQ(x[i].re, b[i].re);
      EXPECT_EQ(x[i].im, b[i].im);
    }
  }
}

TEST(ComplexBand, ZeroOrNonFinitePivotStopsTheFactorisation) {
  for (double bad : {0.0, std::nan("")}) {
    BandCase c = RandomBand(6, 2, 3);
    c.band[3][2] = {bad, 0.0};
    c.band[3][0] = {0.0, 0.0};
    c.band[3][1] = {0.0, 0.0};
    EXPECT_EQ(FactorBandLDLT(c.band).badPivotRow, 3) << bad;
  }
}

TEST(ComplexBand, RunKernelsUseOrdinaryComplexProducts) {
  const complex a[3] = {{1.0, 2.0}, {-0.5, 3.0}, {2.0, -1.0}};
  const complex b[3] = {{0.25, -1.0}, {4.0, 0.5}, {-3.0, 2.0}};
  // One element is the plain product (no conjugation).
  const complex one = CDotRun(a, b, 1);
  EXPECT_DOUBLE_EQ(one.re, 1.0 * 0.25 + 2.0 * 1.0);
  EXPECT_DOUBLE_EQ(one.im, 1.0 * -1.0 + 2.0 * 0.25);
  C sum = 0.0;
  for (int k = 0; k < 3; ++k) sum += C(a[k].re, a[k].im) * C(b[k].re, b[k].im);
  const complex all = CDotRun(a, b, 3);
  EXPECT_NEAR(all.re, sum.real(), 1e-14);
  EXPECT_NEAR(all.im, sum.imag(), 1e-14);

  complex run[3] = {{1.0, 1.0}, {2.0, 0.0}, {0.5, -2.0}};  // c = run[2]
  CMulSubRun(run, b, 2);
  const C c(0.5, -2.0);
  EXPECT_NEAR(run[0].re, (C(1.0, 1.0) - C(0.25, -1.0) * c).real(), 1e-15);
  EXPECT_NEAR(run[1].im, (C(2.0, 0.0) - C(4.0, 0.5) * c).imag(), 1e-15);
  EXPECT_EQ(run[2].re, 0.5);
}

}  // namespace
}  // namespace qv
