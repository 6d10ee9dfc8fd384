/*
 * Checks the couplings between neighbouring parameters against weights worked out by hand, and the
 * operators and solvers built on them against dense references. Numbered turns a small integer map
 * into a numbered engine state, and Build fills its FlatnessFilter with one row of couplings per
 * parameter. The tests then compare that filter entry by entry, or convert it to its product form
 * and compare matrices. The conversion replaces FlatnessFilter, so a reference that needs the
 * first-difference rows is computed before it. The last tests check the band solver alone, then
 * the preconditioner and the scaled operator on a whole state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "engines64/engine_flatness.h"
#include "engines64/engine_parameters.h"
#include "engines64/regularisation_forms.h"

// The flatness filter of the resistivity engine, its product form, the operators and the
// band preconditioner.
namespace qv::engine64 {
namespace {

// The outer index of map is the grid row, from the top down, and the inner one the column. Equal
// numbers form one block parameter and -1 marks a fixed cell. The map needs at least one row,
// because the column count is read from the first.
EngineState Numbered(const std::vector<std::vector<int>>& map, double ratio, int topRows = 0,
                     bool diagonal = false) {
  EngineState st;
  st.CellParam = ararofintM(static_cast<int>(map.size()));
  for (int r = 0; r < st.CellParam.Length(); ++r)
    st.CellParam[r] = arofintM::FromVector(std::vector<std::int32_t>(map[r].begin(), map[r].end()));
  // ParamGrid is indexed column first, the opposite of CellParam, hence the swapped lengths.
  st.ParamGrid = MakeMatrix<arofdoubleM>(st.CellParam[0].Length(), st.CellParam.Length());
  st.ModelZ = arofdoubleM(st.CellParam.Length() + 1);
  st.Preconditioned = 0;
  st.FlatnessRatio = ratio;
  st.TopRows = topRows;
  st.DiagonalFlatness = diagonal;
  st.IRLSEpsilon = 0.01;
  // Must run before the lines below, which size the weights and the model count by ParamCount.
  NumberParameters(st);
  st.ModelParamCount = st.ParamCount;
  st.SmoothnessOn = 1;
  st.ParamWeights = arofsingleM(st.ParamCount, 1.0f);
  return st;
}

// The status text is compared exactly, so a changed progress line fails each test that builds a
// filter.
void Build(EngineState& st) {
  std::ostringstream out;
  BuildFlatnessFilter(st, st.ModelZ, out);
  EXPECT_EQ(out.str(), "[[status]Constructing flatness filter\r\nFlatness filter done\r\n");
}

// (row, column, direction) -> summed weight.
using Entries = std::map<std::tuple<int, int, int>, double>;
Entries EntriesOf(const arfilt& f) {
  Entries e;
  for (int r = 0; r < f.Length(); ++r)
    for (const filtpoint& p : f[r]) {
      // An entry stores its own row as well; it must agree with the row that holds it.
      EXPECT_EQ(p.Row, r);
      e[{r, p.Col, p.Dir}] += p.Weight;
    }
  return e;
}

using Dense = std::vector<std::vector<double>>;
// Adds up the entries of all directions between the same two parameters; n must exceed every
// column number in the filter.
Dense DenseOf(const arfilt& f, int n) {
  Dense m(n, std::vector<double>(n, 0.0));
  for (int r = 0; r < f.Length(); ++r)
    for (const filtpoint& p : f[r]) m[r][p.Col] += p.Weight;
  return m;
}

TEST(EngineFlatness, WeightsBorderFactorsTopRowsAndMirroring) {
  // Six single cells above a block that spans the bottom row (border factor 4 x 4 x 4).
  EngineState st = Numbered({{0, 1, 2}, {3, 4, 5}, {6, 6, 6}}, 4.0, 1);
  Build(st);
  // Above: a = 2, left: b = 0.5, both 0.2 in and just below the top row; the block couples
  // to each of the three cells above with a / 3. Border factors: 4 at the side columns,
  // 64 for the block; each weight is scaled by sqrt(K_r K_c).
  const Entries own = {
      {{1, 0, DirLeft}, 0.5 * 0.2 * 2},      {{2, 1, DirLeft}, 0.5 * 0.2 * 2},
      {{3, 0, DirAbove}, 2 * 0.2 * 4},       {{4, 1, DirAbove}, 2 * 0.2 * 1},
      {{4, 3, DirLeft}, 0.5 * 2},            {{5, 2, DirAbove}, 2 * 0.2 * 4},
      {{5, 4, DirLeft}, 0.5 * 2},            {{6, 3, DirAbove}, 2.0 / 3 * 16},
      {{6, 4, DirAbove}, 2.0 / 3 * 8},       {{6, 5, DirAbove}, 2.0 / 3 * 16},
  };
  // The hand-written list names each coupling once, from the parameter on the right or below. The
  // mirrored entry keeps the same direction code, so {1, 0, DirLeft} also gives {0, 1, DirLeft}.
  Entries expected = own;
  for (const auto& [key, w] : own) expected[{std::get<1>(key), std::get<0>(key), std::get<2>(key)}] = w;
  const Entries got = EntriesOf(st.FlatnessFilter);
  // Equal sizes rule out surplus entries, which the loop over the expected keys would not notice.
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [key, w] : expected) {
    const auto it = got.find(key);
    ASSERT_NE(it, got.end()) << std::get<0>(key) << " -> " << std::get<1>(key);
    EXPECT_NEAR(it->second, w, 1e-12) << std::get<0>(key) << " -> " << std::get<1>(key);
  }
}

// A coupling belongs to the parameter on its right or lower side, whatever the numbers: in the
// last case block 1 owns the one to parameter 2. That block's left side is shared by two
// neighbours, so each gets 1 / 2.
TEST(EngineFlatness, BlocksDiagonalsAndFixedCells) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> map;
    bool diagonal;
    Entries own;  // before mirroring, without border scaling (SmoothnessNorm set)
  };
  const std::vector<Case> cases = {
      {"one column: no horizontal couplings", {{0}, {1}, {2}}, false,
       {{{1, 0, DirAbove}, 1.0}, {{2, 1, DirAbove}, 1.0}}},
      {"one row: no vertical couplings", {{0, 1, 2}}, false,
       {{{1, 0, DirLeft}, 1.0}, {{2, 1, DirLeft}, 1.0}}},
      {"a block under one wide parameter: one merged entry", {{0, 0}, {1, 1}}, false,
       {{{1, 0, DirAbove}, 1.0}}},
      {"no coupling towards a fixed cell", {{0, -1}, {1, 2}}, false,
       {{{1, 0, DirAbove}, 1.0}, {{2, 1, DirLeft}, 1.0}}},
      {"diagonals from the block's first cell", {{0, 1, 2}, {3, 4, 5}}, true,
       {{{1, 0, DirLeft}, 1.0},
        {{2, 1, DirLeft}, 1.0},
        {{3, 0, DirAbove}, 1.0},
        {{3, 1, DirUpperRight}, 0.25},
        {{4, 1, DirAbove}, 1.0},
        {{4, 3, DirLeft}, 1.0},
        {{4, 0, DirUpperLeft}, 0.25},
        {{4, 2, DirUpperRight}, 0.25},
        {{5, 2, DirAbove}, 1.0},
        {{5, 4, DirLeft}, 1.0},
        {{5, 1, DirUpperLeft}, 0.25}}},
      // Parameter 1 is a block whose left side touches parameters 0 and 2; 2 is numbered
      // after it. Every coupling must appear once in each of its two rows.
      {"a block coupled to a later parameter", {{0, 1, 1}, {2, 1, 1}}, false,
       {{{1, 0, DirLeft}, 0.5}, {{1, 2, DirLeft}, 0.5}, {{2, 0, DirAbove}, 1.0}}},
  };
  for (const Case& c : cases) {
    EngineState st = Numbered(c.map, 1.0, 0, c.diagonal);
    st.SmoothnessNorm = 1;
    Build(st);
    Entries expected = c.own;
    for (const auto& [key, w] : c.own)
      expected[{std::get<1>(key), std::get<0>(key), std::get<2>(key)}] = w;
    const Entries got = EntriesOf(st.FlatnessFilter);
    EXPECT_EQ(got.size(), expected.size()) << c.what;
    for (const auto& [key, w] : expected) {
      const auto it = got.find(key);
      ASSERT_NE(it, got.end()) << c.what << ": " << std::get<0>(key) << " -> " << std::get<1>(key);
      EXPECT_NEAR(it->second, w, 1e-12) << c.what;
    }
    // EntriesOf sums entries with the same key, so a coupling stored twice as two halves would
    // pass the weight check. Counting the raw entries catches it.
    int entries = 0;
    for (const arfiltrow& row : st.FlatnessFilter) entries += row.Length();
    EXPECT_EQ(entries, static_cast<int>(expected.size())) << c.what << ": a duplicated entry";
  }
}

TEST(EngineFlatness, PaddingCellsCoupleTenTimesLess) {
  EngineState st = Numbered({{0, 1, 2, 3}, {4, 5, 6, 7}}, 1.0);
  // One padding column on each side and one padding row at the bottom leave parameters 1 and 2 as
  // the inner cells. The factor 0.1 follows the owner of a coupling, not its neighbour.
  st.PadParameters = 1;
  st.ParamPadX = 1;
  st.PadZ = 1;
  st.SmoothnessNorm = 1;
  Build(st);
  const Entries got = EntriesOf(st.FlatnessFilter);
  EXPECT_DOUBLE_EQ(got.at({2, 1, DirLeft}), 1.0);   // both inner cells
  EXPECT_DOUBLE_EQ(got.at({1, 0, DirLeft}), 1.0);   // owned by the inner cell 1
  EXPECT_DOUBLE_EQ(got.at({3, 2, DirLeft}), 0.1);   // owned by the side column
  EXPECT_DOUBLE_EQ(got.at({5, 1, DirAbove}), 0.1);  // owned by a bottom-row cell
}

// The first-difference operators D_L of a first-difference filter, dense.
Dense ProductReference(const arfilt& f, int n) {
  Dense sum(n, std::vector<double>(n, 0.0));
  for (const int code : {DirAbove, DirLeft, DirUpperLeft}) {
    // Each direction code gets its own D, so no cross terms between directions arise;
    // DirUpperRight entries are not used. Row k holds -w at each neighbour and the sum of the w on
    // the diagonal, so it sums to 0.
    Dense D(n, std::vector<double>(n, 0.0));
    for (int k = 0; k < n; ++k)
      for (const filtpoint& e : f[k])
        if (e.Dir == code) {
          D[k][e.Col] -= e.Weight;
          D[k][k] += e.Weight;
        }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) sum[i][j] += D[k][i] * D[k][j];
  }
  // The filter stores the negative of the operator. For two parameters coupled with weight 1, both
  // mirrored rows count: D^T D has 2 on the diagonal and -2 beside it, which become -2.01 and 2.
  // The 0.01 keeps the operator definite, since D^T D alone maps a constant model to 0.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) sum[i][j] = -sum[i][j];
    sum[i][i] -= 0.01;
  }
  return sum;
}

TEST(EngineRegularisation, ProductFormEqualsTheDenseProduct) {
  for (const bool diagonal : {false, true}) {
    EngineState st = Numbered({{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, 4.0, 1, diagonal);
    st.SmoothnessNorm = 1;
    Build(st);
    // Has to be taken here, as BuildProductFilter overwrites the first-difference rows it is
    // computed from.
    const Dense expected = ProductReference(st.FlatnessFilter, st.ParamCount);
    BuildProductFilter(st);
    for (int k = 0; k < st.ParamCount; ++k) {
      ASSERT_FALSE(st.FlatnessFilter[k].IsEmpty());
      EXPECT_EQ(st.FlatnessFilter[k][0].Col, k) << "the diagonal comes first";
    }
    const Dense got = DenseOf(st.FlatnessFilter, st.ParamCount);
    for (int i = 0; i < st.ParamCount; ++i)
      for (int j = 0; j < st.ParamCount; ++j)
        EXPECT_NEAR(got[i][j], expected[i][j], 1e-12) << i << ", " << j;

    // The operator with the product rows is (sum D^T D + 0.01 I) x.
    const arofsingleM x{1, -2, 3, 0.5f, 4, -1, 2, 0, 1};
    arofsingleM y;
    ApplyFlatness(st, x, y);
    for (int i = 0; i < st.ParamCount; ++i) {
      // Subtracting undoes the negative sign of the stored rows. The tolerance grows with the
      // value because the operator returns single precision.
      double e = 0.0;
      for (int j = 0; j < st.ParamCount; ++j) e -= expected[i][j] * x[j];
      EXPECT_NEAR(y[i], e, 1e-4 * (1 + std::abs(e)));
    }
  }
}

TEST(EngineRegularisation, ProductFormEdgeCases) {
  // A parameter without couplings keeps its diagonal alone.
  EngineState single = Numbered({{0}}, 1.0);
  single.SmoothnessNorm = 1;
  Build(single);
  BuildProductFilter(single);
  ASSERT_EQ(single.FlatnessFilter[0].Length(), 1);
  EXPECT_EQ(single.FlatnessFilter[0][0].Col, 0);
  EXPECT_DOUBLE_EQ(single.FlatnessFilter[0][0].Weight, -0.01);

  // Couplings of one code that all weigh 0 give no diagonal from that code.
  EngineState zero = Numbered({{0, 1}}, 1.0);
  zero.SmoothnessNorm = 1;
  Build(zero);
  for (arfiltrow& row : zero.FlatnessFilter)
    for (filtpoint& e : row) e.Weight = 0.0;
  BuildProductFilter(zero);
  for (const arfiltrow& row : zero.FlatnessFilter) {
    EXPECT_EQ(row.Length(), 1);
    EXPECT_DOUBLE_EQ(row[0].Weight, -0.01);
  }

  // Without smoothness nothing changes.
  EngineState off = Numbered({{0, 1}}, 1.0);
  Build(off);
  off.SmoothnessOn = 0;
  // This copy shares its storage with the filter, so the check below also fails if the rows are
  // rebuilt with equal values.
  const arfilt before = off.FlatnessFilter;
  BuildProductFilter(off);
  EXPECT_TRUE(off.FlatnessFilter.SharesWith(before));
}

TEST(EngineRegularisation, FocusingProductFormWeighsByModelJumps) {
  EngineState st = Numbered({{0, 1, 2}}, 1.0);
  st.SmoothnessNorm = 1;
  st.InversionStyle = 4;
  Build(st);
  st.SavedFilter = st.FlatnessFilter;
  st.ModelVector = arofsingleM{0.0f, 0.0f, 3.0f};
  // The reference: every coupling weighed by (eps / (jump^2 + eps))^0.66 first.
  arfilt weighed(3);
  for (int k = 0; k < 3; ++k) {
    // Without Clone the row would share its storage, and the weighing would change the very filter
    // under test.
    weighed[k] = st.FlatnessFilter[k].Clone();
    for (filtpoint& e : weighed[k])
      e.Weight *= std::pow(0.01 / (std::pow(st.ModelVector[e.Col] - st.ModelVector[k], 2) + 0.01),
                           0.66);
  }
  const Dense expected = ProductReference(weighed, 3);
  RebuildFocusingFilter(st);
  const Dense got = DenseOf(st.FlatnessFilter, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], expected[i][j], 1e-12) << i << ", " << j;
  // Parameters 0 and 1 are equal, so their coupling keeps weight 1 and the first diagonal is 2.01.
  // The jump of 3 gives (0.01 / 9.01)^0.66, about 0.011, which leaves the last one at about
  // 0.0103.
  EXPECT_GT(-got[0][0], -got[2][2]) << "the jump to parameter 2 is smoothed less";
  // The saved first-difference filter is left as it was.
  EXPECT_EQ(st.SavedFilter[0].Length(), 1);
  EXPECT_EQ(st.SavedFilter[0][0].Weight, 1.0);
}

TEST(EngineRegularisation, BandSolveEqualsADenseSolve) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  // h is the half bandwidth; 0 is a purely diagonal matrix.
  for (const int h : {0, 1, 3, 6}) {
    const int n = 17;
    DynArray<arofsingleM> band(n);
    Dense A(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
      band[i] = arofsingleM(h + 1);
      // Row i stores columns i - h to i, with the diagonal at index h: for h = 3, entry (5, 4)
      // sits at index 2. In the first h rows the leading entries lie outside the matrix. The
      // chained assignment gives A the value already rounded to float, so both solvers see the
      // same matrix.
      for (int j = std::max(0, i - h); j < i; ++j) A[i][j] = A[j][i] = band[i][h + j - i] = u(random);
      A[i][i] = band[i][h] = 2.0f * h + 1.5f + u(random);  // diagonally dominant
    }
    arofsingleM v(n);
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = v[i] = u(random);
    // Factorises in place, and BandSolve then replaces the right-hand side by the solution; hence
    // the separate copies A and b.
    BandFactorize(band);
    BandSolve(band, v);
    // Dense Gauss elimination in double.
    Dense M = A;
    std::vector<double> x = b;
    // No pivoting is needed: the off-diagonal entries of a row add up to at most 2h, while its
    // diagonal is at least 2h + 0.5.
    for (int c = 0; c < n; ++c)
      for (int r = c + 1; r < n; ++r) {
        const double f = M[r][c] / M[c][c];
        for (int k = c; k < n; ++k) M[r][k] -= f * M[c][k];
        x[r] -= f * x[c];
      }
    for (int r = n - 1; r >= 0; --r) {
      for (int k = r + 1; k < n; ++k) x[r] -= M[r][k] * x[k];
      x[r] /= M[r][r];
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i], x[i], 1e-5) << "h " << h << ", row " << i;
  }
}

// The matrix is diagonal with 2, 0 and 4. The zero pivot must stay 0 and give 0 for its unknown,
// where 5 / 0 would be infinite, while its neighbours still solve to 2 / 2 and 8 / 4.
TEST(EngineRegularisation, ZeroPivotSolvesToZero) {
  DynArray<arofsingleM> band{arofsingleM{0.0f, 2.0f}, arofsingleM{0.0f, 0.0f},
                             arofsingleM{0.0f, 4.0f}};
  BandFactorize(band);
  EXPECT_EQ(band[1][1], 0.0f);
  arofsingleM v{2.0f, 5.0f, 8.0f};
  BandSolve(band, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_FLOAT_EQ(v[2], 2.0f);
}

TEST(EngineRegularisation, PreconditionerInvertsTheFlatnessOperator) {
  for (const int norm : {0, 1}) {
    EngineState st = Numbered({{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, 2.0, 1, true);
    st.SmoothnessNorm = norm;
    st.Preconditioned = 1;
    // Numbered ran with Preconditioned at 0, so the parameters are numbered again under the new
    // flag before the filter is built on them.
    NumberParameters(st);
    Build(st);
    if (norm) BuildProductFilter(st);
    BuildBandPreconditioner(st, arofsingleM(st.ParamCount));
    arofsingleM v(st.ParamCount), y, z;
    for (int k = 0; k < st.ParamCount; ++k) v[k] = std::sin(1.0f + k);
    ApplyFlatness(st, v, y);
    // A round trip: y is the operator applied to v, so inverting it with the factor 2 must return
    // v / 2.
    ApplyPreconditioner(st, y, z, 2.0);
    for (int k = 0; k < st.ParamCount; ++k) EXPECT_NEAR(z[k], v[k] / 2, 2e-3) << norm << ", " << k;
  }
  // With smoothness off no band is built beforehand, and the preconditioner only divides by its
  // factor: 3 / 3 and -6 / 3.
  EngineState off = Numbered({{0, 1}}, 1.0);
  off.SmoothnessOn = 0;
  arofsingleM z;
  ApplyPreconditioner(off, arofsingleM{3.0f, -6.0f}, z, 3.0);
  EXPECT_FLOAT_EQ(z[0], 1.0f);
  EXPECT_FLOAT_EQ(z[1], -2.0f);
}

TEST(EngineFlatness, ScaledOperatorAndIRLSFactors) {
  EngineState st = Numbered({{0, 1, 2}}, 1.0);
  Build(st);
  st.ParamWeights = arofsingleM{1.0f, 2.0f, 4.0f};
  const arofsingleM x{1.0f, -1.0f, 0.5f};
  arofsingleM plain, scaled;
  // The scaled operator is D^-1 A D x times lambda, A the plain operator.
  arofsingleM dx(3);
  for (int k = 0; k < 3; ++k) dx[k] = x[k] * st.ParamWeights[k];
  // Unit weights make ApplyFlatness the plain operator A; the real weights are put back before the
  // scaled call.
  st.ParamWeights = arofsingleM(3, 1.0f);
  ApplyFlatness(st, dx, plain);
  st.ParamWeights = arofsingleM{1.0f, 2.0f, 4.0f};
  ApplyFlatnessScaled(st, x, 3.0, scaled);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(scaled[k], 3.0 * plain[k] / st.ParamWeights[k], 1e-5) << k;

  // Focusing: a jump of 3 between parameters 1 and 2 weakens that coupling.
  st.InversionStyle = 4;
  st.ModelVector = arofsingleM{0.0f, 0.0f, 3.0f};
  arofsingleM y;
  // A unit vector at parameter 2 makes y[1] the single off-diagonal term between 1 and 2, free of
  // the diagonal.
  ApplyFlatness(st, arofsingleM{0.0f, 0.0f, 1.0f}, y);
  // Row 2 has one entry, its left neighbour 1. The weight is read rather than assumed, since
  // border factors apply while SmoothnessNorm is unset.
  const double w12 = st.FlatnessFilter[2][0].Weight;
  EXPECT_NEAR(y[1], -w12 * std::pow(0.01 / 9.01, 0.66), 1e-6);
}

}  // namespace
}  // namespace qv::engine64
