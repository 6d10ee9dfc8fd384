#include "engines64/band_ldlt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>


namespace qv::engine64 {
namespace {

using Dense = std::vector<std::vector<double>>;

// A random symmetric positive definite matrix of half bandwidth h (diagonally dominant).
Dense RandomBand(int n, int h, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Dense a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = std::max(0, i - h); j < i; ++j) a[i][j] = a[j][i] = value(random);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += i == j ? 0.0 : std::abs(a[i][j]);
    a[i][i] = sum + 0.5 + std::abs(value(random));
  }
  return a;
}

ararofdoubleM ToBand(const Dense& a, int h) {
  const int n = static_cast<int>(a.size());
  ararofdoubleM band = MakeMatrix<arofdoubleM>(n, h + 1);
  for (int i = 0; i < n; ++i)
    for (int j = std::max(0, i - h); j <= i; ++j) band[i][h + j - i] = a[i][j];
  return band;
}

// Gaussian elimination with partial pivoting, the reference.
std::vector<double> DenseSolve(Dense a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return x;
}

TEST(BandLDLT, MatchesADenseSolve) {
  // Half bandwidths of every remainder modulo 4 and the mesh's (rows + 1).
  for (const auto& [n, h] : std::vector<std::pair<int, int>>{{40, 1}, {40, 2}, {40, 3}, {60, 5}, {90, 12}, {120, 31}}) {
    SCOPED_TRACE("n = " + std::to_string(n) + ", h = " + std::to_string(h));
    const Dense a = RandomBand(n, h, 7u * n + h);
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.7 * i) + (i == n / 3 ? 5.0 : 0.0);
    const std::vector<double> expected = DenseSolve(a, b);

    ararofdoubleM band = ToBand(a, h);
    ASSERT_FALSE(LDLTFactorize(band, band).Singular());
    arofdoubleM rhs(n), x(n, 123.0), inPlace(n);
    for (int i = 0; i < n; ++i) rhs[i] = inPlace[i] = b[i];
    LDLTSolve(band, rhs, x);
    LDLTSolveInPlace(band, inPlace);
    double norm = 0.0, error = 0.0;
    for (int i = 0; i < n; ++i) {
      norm = std::max(norm, std::abs(expected[i]));
      error = std::max(error, std::abs(x[i] - expected[i]));
      EXPECT_EQ(rhs[i], 0.0);  // the right side is cleared for the next source
      EXPECT_EQ(inPlace[i], x[i]);
    }
    EXPECT_LT(error / norm, 1e-10);
  }
}

TEST(BandLDLT, DiagonalZeroRightSideAndZeroPivot) {
  // h = 0: x = b / a, with the factor apart from the matrix.
  const ararofdoubleM diagonal{arofdoubleM{2.0}, arofdoubleM{4.0}, arofdoubleM{0.5}};
  ararofdoubleM factor = MakeMatrix<arofdoubleM>(3, 1);
  ASSERT_FALSE(LDLTFactorize(diagonal, factor).Singular());
  EXPECT_EQ(diagonal[1][0], 4.0);
  arofdoubleM b{1.0, 1.0, 3.0}, x(3);
  LDLTSolve(factor, b, x);
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 0.25);
  EXPECT_EQ(x[2], 6.0);

  // An all-zero right side stays zero.
  ararofdoubleM band = ToBand(RandomBand(20, 4, 3), 4);
  ASSERT_FALSE(LDLTFactorize(band, band).Singular());
  arofdoubleM zero(20);
  LDLTSolveInPlace(band, zero);
  for (double v : zero) EXPECT_EQ(v, 0.0);

  // A node with no coupling at all (a cell of no conductivity around it) is reported,
  // and the other unknowns still come out finite.
  Dense a = RandomBand(12, 3, 5);
  for (int j = 0; j < 12; ++j) a[6][j] = a[j][6] = 0.0;
  ararofdoubleM singular = ToBand(a, 3);
  const BandFactorResult r = LDLTFactorize(singular, singular);
  EXPECT_TRUE(r.Singular());
  EXPECT_EQ(r.firstZeroPivot, 6);
  EXPECT_EQ(singular[6][3], 0.0);
}

}  // namespace
}  // namespace qv::engine64
