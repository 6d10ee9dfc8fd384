/*
 * Tests the dense solvers and decompositions mostly by multiplying their results back and
 * comparing with the input, since signs and order of factors may vary. GaussJordan, the SVD
 * routines and EigenSymmetric write their results into the matrix passed in, so a test that needs
 * the original keeps a copy made before the call. The SVD tests run for double and long double
 * through one dispatching helper. Singular and NaN input is covered too, where the routines have
 * to return rather than loop.
 */
#include "numeric/linear_algebra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/messages.h"

namespace qv {
namespace {

// The fixed seed makes runs repeatable, but the standard leaves the distribution's algorithm to
// the library, so the values may differ between platforms. Tests should rely on properties of the
// matrix and not on particular entries.
template <class T>
DynArray<DynArray<T>> RandomMatrix(int rows, int columns, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  auto m = MakeMatrix<DynArray<T>>(rows, columns);
  for (auto& row : m)
    for (T& x : row) x = uniform(rng);
  return m;
}

template <class T>
DynArray<DynArray<T>> CopyMatrix(const DynArray<DynArray<T>>& m) {
  DynArray<DynArray<T>> copy(m.Length());
  // Every row is cloned because the routines write into the row storage; a copy that shared rows
  // would change along with the matrix under test.
  for (int i = 0; i < m.Length(); ++i) copy[i] = m[i].Clone();
  return copy;
}

// Largest |A - U diag(w) Vᵀ|, summing only over the non-zero singular values.
template <class T>
double ReconstructionError(const DynArray<DynArray<T>>& original, const DynArray<DynArray<T>>& u,
                           const DynArray<T>& w, const DynArray<DynArray<T>>& v) {
  const int m = original.Length();
  const int n = w.Length();
  // Collecting the non-zero terms first keeps the check affordable: the 1200 by 1100 case needs a
  // few products per entry instead of 1100.
  std::vector<int> terms;
  for (int j = 0; j < n; ++j)
    if (w[j] != 0) terms.push_back(j);
  double worst = 0;
  for (int i = 0; i < m; ++i) {
    for (int k = 0; k < n; ++k) {
      long double sum = 0;
      // V is stored untransposed, so column j of v belongs to w[j]. Summing in long double keeps
      // the rounding of the check itself small where that type is wider than double.
      for (int j : terms) sum += static_cast<long double>(u[i][j]) * w[j] * v[k][j];
      worst = std::max(worst, static_cast<double>(std::abs(sum - original[i][k])));
    }
  }
  return worst;
}

// Largest |QᵀQ - I| over the columns of q.
template <class T>
double OrthonormalityError(const DynArray<DynArray<T>>& q) {
  // Takes the column count from the first row, so q must have at least one row. For a 6 by 4 U
  // this compares a 4 by 4 product with the identity.
  const int n = q[0].Length();
  double worst = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      long double dot = 0;
      for (int i = 0; i < q.Length(); ++i) dot += static_cast<long double>(q[i][a]) * q[i][b];
      worst = std::max(worst, static_cast<double>(std::abs(dot - (a == b ? 1 : 0))));
    }
  }
  return worst;
}

TEST(GaussJordan, InvertsAndSolves) {
  ararofdoubleM a{{2, 0}, {0, 4}};
  arofdoubleM b{2, 4};
  const arofdoubleM x = GaussJordan(a, b);
  // The matrix now holds its inverse, diag(1/2, 1/4), and the solution is both returned and
  // written over b.
  EXPECT_DOUBLE_EQ(a[0][0], 0.5);
  EXPECT_DOUBLE_EQ(a[0][1], 0.0);
  EXPECT_DOUBLE_EQ(a[1][0], 0.0);
  EXPECT_DOUBLE_EQ(a[1][1], 0.25);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_DOUBLE_EQ(b[1], 1.0);

  // A general matrix needs row exchanges; the column unscrambling must give A⁻¹.
  const ararofdoubleM original = RandomMatrix<double>(5, 5, 11);
  ararofdoubleM inverse = CopyMatrix(original);
  arofdoubleM rhs{1, -2, 3, 0.5, 4};
  const arofdoubleM y = GaussJordan(inverse, rhs);
  for (int i = 0; i < 5; ++i) {
    // rhs already holds the solution at this point, so the original right side is spelled out
    // again. The residual starts at -b[i] and gains row i of A times y.
    double residual = -arofdoubleM{1, -2, 3, 0.5, 4}[i];
    for (int j = 0; j < 5; ++j) {
      double product = 0;
      for (int k = 0; k < 5; ++k) product += original[i][k] * inverse[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12);
      residual += original[i][j] * y[j];
    }
    EXPECT_NEAR(residual, 0.0, 1e-12);
    EXPECT_NEAR(rhs[i], y[i], 1e-12);
  }
}

TEST(GaussJordan, SingularMatrixReportsAndGivesNonFiniteValues) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  // The zero second row leaves no pivot for the second column.
  ararofdoubleM a{{1, 2}, {0, 0}};
  arofdoubleM b{1, 1};
  const arofdoubleM x = GaussJordan(a, b);
  EXPECT_GE(messages.Count("pause 1 in GAUSSJ - singular matrix"), 1);
  // The call goes on after reporting, so callers get inf or NaN instead of an exception. One bad
  // component is enough here.
  EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

template <class T>
class Svd : public ::testing::Test {};
using SvdPrecisions = ::testing::Types<double, long double>;
TYPED_TEST_SUITE(Svd, SvdPrecisions);

template <class T>
auto Decompose(DynArray<DynArray<T>>& a) {
  // The branch must be chosen at compile time: with a plain if, both calls would have to compile
  // for either type and agree on the deduced return type.
  if constexpr (std::is_same_v<T, double>) {
    return SvdDecompose(a);
  } else {
    return SvdDecomposeExtended(a);
  }
}

TYPED_TEST(Svd, ReconstructsRandomTallMatrixWithOrthonormalFactors) {
  using T = TypeParam;
  const auto original = RandomMatrix<T>(6, 4, 7);
  auto u = CopyMatrix(original);
  // Replaces u with the left factor, while w and v come back in the result; this is why the
  // original is kept separately.
  const auto f = Decompose(u);
  ASSERT_EQ(f.w.Length(), 4);
  ASSERT_EQ(f.v.Length(), 4);
  for (T wj : f.w) EXPECT_GE(wj, 0);
  EXPECT_LT(ReconstructionError(original, u, f.w, f.v), 1e-12);
  EXPECT_LT(OrthonormalityError(u), 1e-12);
  EXPECT_LT(OrthonormalityError(f.v), 1e-12);
}

TYPED_TEST(Svd, DiagonalMatrixGivesAbsoluteValuesInPlace) {
  using T = TypeParam;
  const DynArray<DynArray<T>> original{{3, 0, 0}, {0, -2, 0}, {0, 0, 5}};
  auto u = CopyMatrix(original);
  const auto f = Decompose(u);
  // Not sorted: each singular value stays at its column.
  EXPECT_NEAR(static_cast<double>(f.w[0]), 3.0, 1e-14);
  // A singular value is never negative, so the sign of -2 has to move into a column of U or V; the
  // reconstruction below would expose a lost sign.
  EXPECT_NEAR(static_cast<double>(f.w[1]), 2.0, 1e-14);
  EXPECT_NEAR(static_cast<double>(f.w[2]), 5.0, 1e-14);
  EXPECT_LT(ReconstructionError(original, u, f.w, f.v), 1e-14);
}

// More than 1001 columns, so a work row of fixed size would overflow; only a few
// non-zero entries keep the decomposition cheap.
TYPED_TEST(Svd, WideSparseMatrixHasWorkRowSizedByColumns) {
  using T = TypeParam;
  const int m = 1200;
  const int n = 1100;
  auto original = MakeMatrix<DynArray<T>>(m, n);
  original[0][0] = 3;
  // Column 1050 lies past the 1001 limit, so the work row is really used there.
  original[5][1050] = -2;
  original[1150][7] = 1.5;
  auto u = CopyMatrix(original);
  const auto f = Decompose(u);
  ASSERT_EQ(f.w.Length(), n);
  std::vector<double> nonzero;
  for (T wj : f.w)
    if (std::abs(wj) > 1e-12) nonzero.push_back(static_cast<double>(wj));
  // The order of singular values is not promised, so they are sorted before comparing. The entry
  // -2 counts as 2.
  std::sort(nonzero.begin(), nonzero.end());
  ASSERT_EQ(nonzero.size(), 3u);
  EXPECT_NEAR(nonzero[0], 1.5, 1e-13);
  EXPECT_NEAR(nonzero[1], 2.0, 1e-13);
  EXPECT_NEAR(nonzero[2], 3.0, 1e-13);
  EXPECT_LT(ReconstructionError(original, u, f.w, f.v), 1e-13);
}

TYPED_TEST(Svd, MoreColumnsThanRowsIsRefusedWithoutTouchingTheMatrix) {
  using T = TypeParam;
  auto a = RandomMatrix<T>(2, 3, 5);
  const auto before = CopyMatrix(a);
  // In a debug build the statement runs in a child process that must die with this message. In a
  // release build it runs here, must return empty factors, and the comparison below then shows
  // that the matrix is untouched.
  EXPECT_DEBUG_DEATH(
      {
        const auto f = Decompose(a);
        EXPECT_TRUE(f.w.IsEmpty());
        EXPECT_TRUE(f.v.IsEmpty());
      },
      "at least as many rows");
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameValues(a[i], before[i]));
}

TEST(SolveSvd, RankDeficientSystemGivesMinimumNormSolution) {
  // A = B·C of rank 2; its pseudo-inverse is Cᵀ (C Cᵀ)⁻¹ (BᵀB)⁻¹ Bᵀ.
  const ararofdoubleM bf = RandomMatrix<double>(4, 2, 3);
  const ararofdoubleM cf = RandomMatrix<double>(2, 4, 4);
  ararofdoubleM a = MakeMatrix<arofdoubleM>(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = bf[i][0] * cf[0][j] + bf[i][1] * cf[1][j];
  const arofdoubleM rhs{1, -1, 2, 0.5};  // not in the range of A: a least-squares case
  const ararofdoubleM aBefore = CopyMatrix(a);

  // Two of the four singular values are zero up to rounding. The last argument is the cutoff that
  // keeps them from being divided by, which would swamp the solution.
  const arofdoubleM x = SolveSvd(a, rhs, 1e-10);

  auto inverse2 = [](double p, double q, double r, double s) {
    // Inverse of the 2 by 2 matrix {p, q; r, s}, returned row by row in the same layout as btb and
    // cct.
    const double det = p * s - q * r;
    return std::array<double, 4>{s / det, -q / det, -r / det, p / det};
  };
  double btb[4] = {0, 0, 0, 0}, cct[4] = {0, 0, 0, 0}, btr[2] = {0, 0};
  for (int i = 0; i < 4; ++i)
    for (int p = 0; p < 2; ++p) {
      btr[p] += bf[i][p] * rhs[i];
      for (int q = 0; q < 2; ++q) {
        btb[2 * p + q] += bf[i][p] * bf[i][q];
        cct[2 * p + q] += cf[p][i] * cf[q][i];
      }
    }
  const auto btbInv = inverse2(btb[0], btb[1], btb[2], btb[3]);
  const auto cctInv = inverse2(cct[0], cct[1], cct[2], cct[3]);
  // Applies the pseudo-inverse from right to left: y solves the least-squares problem for B, z
  // applies the inverse of C Cᵀ, and Cᵀz is the expected x.
  const double y0 = btbInv[0] * btr[0] + btbInv[1] * btr[1];
  const double y1 = btbInv[2] * btr[0] + btbInv[3] * btr[1];
  const double z0 = cctInv[0] * y0 + cctInv[1] * y1;
  const double z1 = cctInv[2] * y0 + cctInv[3] * y1;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], cf[0][j] * z0 + cf[1][j] * z1, 1e-10);
  // Unlike the decomposition routines, SolveSvd must leave its matrix as it was.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameValues(a[i], aBefore[i]));
}

TEST(EigenSymmetric, TwoByTwoGivesDescendingValuesAndEigenvectorsInTheInput) {
  ararofdoubleM a{{2, 1}, {1, 2}};
  const EigenSystem es = EigenSymmetric(a);
  EXPECT_NEAR(es.d[0], 3.0, 1e-14);
  EXPECT_NEAR(es.d[1], 1.0, 1e-14);
  const double r = std::sqrt(0.5);
  // The eigenvectors are (1, 1) and (1, -1) over √2, but either may come back negated. So only the
  // magnitude and the relative sign of the components are checked.
  EXPECT_NEAR(std::abs(es.z[0][0]), r, 1e-14);
  EXPECT_NEAR(es.z[1][0], es.z[0][0], 1e-14);
  EXPECT_NEAR(std::abs(es.z[0][1]), r, 1e-14);
  EXPECT_NEAR(es.z[1][1], -es.z[0][1], 1e-14);
  EXPECT_TRUE(es.z.SharesWith(a));
}

TEST(EigenSymmetric, RandomSymmetricMatrixSatisfiesEigenEquation) {
  const int n = 8;
  ararofdoubleM original = RandomMatrix<double>(n, n, 21);
  // Mirrors the upper triangle into the lower one to make the matrix symmetric.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) original[i][j] = original[j][i];
  ararofdoubleM a = CopyMatrix(original);
  const EigenSystem es = EigenSymmetric(a);
  ASSERT_EQ(es.d.Length(), n);
  for (int k = 0; k + 1 < n; ++k) EXPECT_GE(es.d[k], es.d[k + 1]);
  EXPECT_LT(OrthonormalityError(es.z), 1e-13);
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) {
      // Row i of A times eigenvector k, which is column k of z, must equal d[k] times that
      // component.
      double az = 0;
      for (int j = 0; j < n; ++j) az += original[i][j] * es.z[j][k];
      EXPECT_NEAR(az, es.d[k] * es.z[i][k], 1e-13);
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_EQ(a[i][j], es.z[i][j]);
}

TEST(Decompositions, NaNInputReturnsAndEigenReportsOnce) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  const double nan = std::numeric_limits<double>::quiet_NaN();

  ararofdoubleM s = RandomMatrix<double>(5, 5, 2);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < i; ++j) s[i][j] = s[j][i];
  s[2][3] = s[3][2] = nan;
  // Comparisons with NaN are false, so convergence is never detected and the iteration limit has
  // to end the loop. The result is ignored; returning with a single report is what counts.
  EigenSymmetric(s);
  EXPECT_EQ(messages.Count("pause in routine TQLI too many iterations"), 1);

  ararofdoubleM g = RandomMatrix<double>(5, 4, 3);
  g[1][1] = nan;
  const SvdFactors f = SvdDecompose(g);
  // Only the return and the size of w are checked, since the factors of such a matrix mean
  // nothing.
  EXPECT_EQ(f.w.Length(), 4);
}

}  // namespace
}  // namespace qv
