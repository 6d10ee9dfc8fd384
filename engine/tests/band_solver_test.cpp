#include "engine/band_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Dense = std::vector<std::vector<double>>;

// The matrix of a structured mesh of `columns` x `rows` nodes (numbered column by
// column): each node coupled to its neighbours in the quadrilateral elements, as the
// forward solution's system is. Entries are random; `shift` on the diagonal makes it
// positive definite (0 leaves a graph Laplacian, singular with constant null space).
Dense MeshMatrix(int columns, int rows, double shift, unsigned seed) {
  const int n = columns * rows;
  Dense a(n, std::vector<double>(n, 0.0));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  auto couple = [&](int p, int q) {
    const double w = weight(random);
    a[p][q] -= w;
    a[q][p] -= w;
    a[p][p] += w;
    a[q][q] += w;
  };
  for (int c = 0; c + 1 < columns; ++c) {
    for (int r = 0; r + 1 < rows; ++r) {
      const int n0 = c * rows + r, n1 = n0 + 1, n2 = n0 + rows, n3 = n2 + 1;
      couple(n0, n1);
      couple(n0, n2);
      couple(n0, n3);
      couple(n1, n2);
      couple(n1, n3);
      couple(n2, n3);
    }
  }
  for (int i = 0; i < n; ++i) a[i][i] += shift;
  return a;
}

ararofdoubleM ToBand(const Dense& a, int w) {
  const int n = static_cast<int>(a.size());
  ararofdoubleM band = MakeMatrix<arofdoubleM>(n, w + 1);
  for (int i = 0; i < n; ++i)
    for (int m = std::max(0, i - w); m <= i; ++m) band[i][w - (i - m)] = a[i][m];
  return band;
}

std::vector<double> Multiply(const Dense& a, const std::vector<double>& x) {
  std::vector<double> y(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a.size(); ++j) y[i] += a[i][j] * x[j];
  return y;
}

constexpr int kColumns = 9, kRows = 7, kW = kRows + 1;

TEST(BandSolver, SolvesTheMeshSystemInPlaceOrApart) {
  const Dense a = MeshMatrix(kColumns, kRows, 0.01, 1);
  const int n = kColumns * kRows;
  std::vector<double> exact(n);
  for (int i = 0; i < n; ++i) exact[i] = std::sin(0.7 * i) + 0.1 * i;
  const std::vector<double> b = Multiply(a, exact);

  ararofdoubleM apart = ToBand(a, kW), factor = MakeMatrix<arofdoubleM>(n, kW + 1);
  EXPECT_FALSE(FactorBand(apart, factor).Singular());
  ararofdoubleM inPlace = ToBand(a, kW);
  EXPECT_FALSE(FactorBand(inPlace, inPlace).Singular());

  arofdoubleM rhs(n), x(n);
  for (int i = 0; i < n; ++i) rhs[i] = b[i];
  SolveBand(factor, rhs, x);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(x[i], exact[i], 1e-9) << i;
    EXPECT_EQ(rhs[i], 0.0);  // ready for the next sparse right-hand side
  }
  std::vector<double> y = b;
  SolveBandInPlace(inPlace, y.data());
  for (int i = 0; i < n; ++i) EXPECT_EQ(y[i], x[i]) << i;  // the same arithmetic
}

// Point sources (one or two non-zero entries, the first anywhere in the vector): the
// forward pass starts at the first of them.
TEST(BandSolver, SolvesForPointSources) {
  const Dense a = MeshMatrix(kColumns, kRows, 0.01, 7);
  const int n = kColumns * kRows;
  ararofdoubleM factor = ToBand(a, kW);
  ASSERT_FALSE(FactorBand(factor, factor).Singular());
  for (const auto& [first, second] : {std::pair{0, -1}, {30, -1}, {30, 41}, {n - 1, -1}}) {
    std::vector<double> b(n, 0.0), x(n, 0.0);
    b[first] = x[first] = 1.5;
    if (second >= 0) b[second] = x[second] = -0.5;
    SolveBandInPlace(factor, x.data());
    const std::vector<double> ax = Multiply(a, x);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(ax[i], b[i], 1e-10) << first << " " << i;
  }
}

// Two right-hand sides solved together give, bit for bit, what each gives alone,
// whichever starts first and also when one of them is all zero.
TEST(BandSolver, TwoRightHandSidesTogetherAsApart) {
  const Dense a = MeshMatrix(kColumns, kRows, 0.01, 11);
  const int n = kColumns * kRows;
  ararofdoubleM factor = ToBand(a, kW);
  ASSERT_FALSE(FactorBand(factor, factor).Singular());
  auto pointSource = [n](int node) {
    std::vector<double> b(n, 0.0);
    if (node >= 0) b[node] = 1.0 + 0.1 * node;
    return b;
  };
  for (const auto& [p, q] : {std::pair{0, 40}, {40, 3}, {25, 25}, {10, -1}, {-1, n - 1}}) {
    std::vector<double> x = pointSource(p), y = pointSource(q);
    std::vector<double> xAlone = x, yAlone = y;
    SolveBandInPlace(factor, xAlone.data());
    SolveBandInPlace(factor, yAlone.data());
    double* both[2] = {x.data(), y.data()};
    SolveBandInPlace(factor, both, 2);
    EXPECT_EQ(x, xAlone) << p << " " << q;
    EXPECT_EQ(y, yAlone) << p << " " << q;
  }
}

// Up to four right-hand sides per pass over the factor (and a fifth in a pass of its
// own) give, bit for bit, what each gives alone: in any order of their first non-zero
// entries, with equal starts, an all-zero vector and a dense one among them.
TEST(BandSolver, SeveralRightHandSidesTogetherAsApart) {
  const Dense a = MeshMatrix(kColumns, kRows, 0.01, 13);
  const int n = kColumns * kRows;
  ararofdoubleM factor = ToBand(a, kW);
  ASSERT_FALSE(FactorBand(factor, factor).Singular());
  // node >= 0: a point source there; -1: all zero; -2: every entry set.
  auto source = [n](int node) {
    std::vector<double> b(n, 0.0);
    if (node >= 0) b[node] = 1.0 + 0.1 * node;
    if (node == -2)
      for (int i = 0; i < n; ++i) b[i] = std::sin(0.7 * i) + 0.2;
    return b;
  };
  const std::vector<std::vector<int>> cases = {{0, 40, 7, 62},
                                               {62, 40, 7, 0},
                                               {25, 25, 25, 25},
                                               {-1, 30, -2, 5},
                                               {12, -2, 50},
                                               {n - 1, 3},
                                               {9},
                                               {44, 2, -1, 18, 31}};
  for (const std::vector<int>& nodes : cases) {
    std::vector<std::vector<double>> together, alone;
    for (const int node : nodes) together.push_back(source(node));
    alone = together;
    for (std::vector<double>& b : alone) SolveBandInPlace(factor, b.data());
    std::vector<double*> pointers;
    for (std::vector<double>& b : together) pointers.push_back(b.data());
    SolveBandInPlace(factor, pointers.data(), static_cast<int>(pointers.size()));
    for (std::size_t k = 0; k < nodes.size(); ++k)
      EXPECT_EQ(together[k], alone[k]) << "case of " << nodes.size() << ", vector " << k;
  }
}

TEST(BandSolver, ZeroPivotIsReported) {
  Dense a = MeshMatrix(kColumns, kRows, 0.01, 2);
  // Node 20 loses every coupling (a cell without conductivity around it).
  for (int i = 0; i < kColumns * kRows; ++i) {
    a[20][i] = 0.0;
    a[i][20] = 0.0;
  }
  ararofdoubleM band = ToBand(a, kW);
  const BandFactorResult r = FactorBand(band, band);
  EXPECT_TRUE(r.Singular());
  EXPECT_EQ(r.firstZeroPivot, 20);
  EXPECT_EQ(band[20][kW], 0.0);

  ararofdoubleM broken = ToBand(MeshMatrix(kColumns, kRows, 0.01, 3), kW);
  broken[30][kW] = std::nan("");
  EXPECT_EQ(FactorBand(broken, broken).firstZeroPivot, 30);
}

// A pure Neumann system is singular by construction; with the last row as reference
// its last unknown is 0 and every other equation holds.
TEST(BandSolver, ReferenceRowGroundsASingularSystem) {
  const Dense a = MeshMatrix(kColumns, kRows, 0.0, 4);
  const int n = kColumns * kRows;
  ararofdoubleM band = ToBand(a, kW);
  EXPECT_TRUE(FactorBand(band, band).Singular());  // without a reference: reported

  band = ToBand(a, kW);
  EXPECT_FALSE(FactorBand(band, band, n - 1).Singular());
  std::vector<double> b(n, 0.0);
  b[10] = 1.0;
  b[40] = -0.4;
  std::vector<double> x = b;
  SolveBandInPlace(band, x.data());
  EXPECT_EQ(x[n - 1], 0.0);
  const std::vector<double> ax = Multiply(a, x);
  for (int i = 0; i + 1 < n; ++i) EXPECT_NEAR(ax[i], b[i], 1e-10) << i;
}

TEST(BandSolver, ElementBandProductMatchesTheDenseProduct) {
  const Dense u = MeshMatrix(kColumns, kRows, 0.3, 5), a = MeshMatrix(kColumns, kRows, 0.2, 6);
  const int n = kColumns * kRows;
  const double scale = 0.7;
  Dense b(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i][j] = scale * u[i][j] - a[i][j];
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::cos(0.3 * i);
  const std::vector<double> expected = Multiply(b, x);
  std::vector<double> out(n, 99.0);
  ElementBandProduct(ToBand(u, kW), scale, ToBand(a, kW), x.data(), out.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
  // The compact form of the filled diagonals: the same sums in the same order.
  arofdoubleM diagonals;
  FilledDiagonals(ToBand(u, kW), ToBand(a, kW), diagonals);
  ASSERT_EQ(diagonals.Length(), 10 * n);
  std::vector<double> compact(n, 99.0);
  ElementBandProduct(diagonals, kW, scale, x.data(), compact.data());
  for (int i = 0; i < n; ++i) EXPECT_EQ(compact[i], out[i]) << i;
  // Nine vectors with scales of their own, four in each of two passes and one in a
  // third: each the product it has alone. Like a primary far from its source, the first
  // four are 0 outside a stretch (or everywhere), so that pass starts late and ends
  // early; the last of them ends in the middle of a column.
  constexpr int kVectors = 9;
  const double scales[kVectors] = {0.7, 1.3, 0.0, 2.5, 0.7, 1.1, 0.0, 3.0, 0.9};
  const int zeroBefore[kVectors] = {n / 3, n / 2 - 5, n / 2, n, 0, n / 3, 0, n, 2};
  const int zeroFrom[kVectors] = {n / 2, n / 2 + 5, 3 * kRows * 2 - 2, n, n, n, 2 * n / 3, n, n};
  std::vector<std::vector<double>> xs(kVectors, std::vector<double>(n)),
      outs(kVectors, std::vector<double>(n, 99.0));
  std::vector<const double*> in;
  std::vector<double*> results;
  for (int k = 0; k < kVectors; ++k) {
    for (int i = zeroBefore[k]; i < zeroFrom[k]; ++i) xs[k][i] = std::sin(0.2 * i + k) + 0.1 * k;
    in.push_back(xs[k].data());
    results.push_back(outs[k].data());
  }
  ElementBandProducts(diagonals, kW, scales, in.data(), results.data(), kVectors);
  for (int k = 0; k < kVectors; ++k) {
    std::vector<double> alone(n, 99.0);
    ElementBandProduct(diagonals, kW, scales[k], xs[k].data(), alone.data());
    EXPECT_EQ(outs[k], alone) << "vector " << k;
  }
}

}  // namespace
}  // namespace qv
