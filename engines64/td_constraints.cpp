/*
 * Couples the inverted kinds through the shape of their images and prepares the smoothing part of
 * the normal equations. The neighbour lists are built once; then, for each model, come the values
 * t, the sparse Jacobian C, and from its stored columns C^T C and C^T t. The filter functions turn
 * the flatness filter into its product form and then into a factorised band for the
 * preconditioner. A band built before the filter is rebuilt would keep the old weights.
 */
#include "engines64/td_constraints.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engines64/regularisation_forms.h"

namespace qv::engine64::td {

namespace {

// Keeps the regulariser invertible: a matrix of pure differences maps a constant model to zero and
// could not be factorised.
constexpr double kProductDamping = 0.01;

// Each inverted kind holds ParamCount unknowns, so 600 unknowns on 200 cells give 3 blocks.
// Without cells the result is 0, which leaves the loops over the blocks empty.
int BlockCount(const StateTD& st) {
  return st.ParamCount > 0 ? st.UnknownCount / st.ParamCount : 0;
}

// One position above the first constrained row leaves out the whole group, because the group
// shares a single unknown.
bool Skipped(const StateTD& st, int cell) {
  for (const IntPoint& at : st.ParamGroups[cell])
    if (at.y < st.ConstraintTopRow) return true;
  return false;
}

void AddUnique(arofintM& list, int c) {
  for (int v : list)
    if (v == c) return;
  list.Append(c);
}

// A neighbour list for means and their derivatives: the cell itself when it has none, so
// that a missing neighbour gives a zero difference whose derivative is zero as well.
arofintM Effective(const arofintM& list, int self) {
  return list.IsEmpty() ? arofintM{self} : list;
}

// The list must not be empty, as its length divides; Effective ensures that for the lists Local
// passes.
double Mean(const arofsingleM& m, int offset, const arofintM& cells) {
  double s = 0;
  for (int c : cells) s += m[offset + c];
  return s / cells.Length();
}

// The local values of cell k between block 0 and block b.
struct LocalGradients {
  // d and e are the cell itself in block 0 and block b. B and R are the means below and to the
  // right of it, with 0 or b naming the block.
  arofintM right, below;
  double d = 0, e = 0, B0 = 0, R0 = 0, Bb = 0, Rb = 0;
};

LocalGradients Local(const StateTD& st, const arofsingleM& m, int b, int k) {
  const int P = st.ParamCount;
  LocalGradients g;
  g.right = Effective(st.ConstraintNeighbours[k].Right, k);
  g.below = Effective(st.ConstraintNeighbours[k].Below, k);
  g.d = m[k];
  g.e = m[b * P + k];
  g.B0 = Mean(m, 0, g.below);
  g.R0 = Mean(m, 0, g.right);
  g.Bb = Mean(m, b * P, g.below);
  g.Rb = Mean(m, b * P, g.right);
  return g;
}

// The product form of `first` into st.FlatnessFilter, with focusing weights of the first
// block of ModelVector when `focusing` is set.
void ProductFormTD(StateTD& st, const FilterRows& first, bool focusing) {
  const int count = first.Length();
  const int offset = st.KindOffset[st.CurrentKind] < 0 ? 0 : st.KindOffset[st.CurrentKind];
  FilterRows result(count);
  // The diagonal goes in first with weight 0, so that result[r][0] stays its accumulator whatever
  // is appended later.
  for (int r = 0; r < count; ++r) result[r].Append(FilterPoint{r, 0.0, 0});
  for (int level = 1; level <= 3; ++level) {
    std::vector<SparseRow> D(static_cast<std::size_t>(count));
    int reach = 0;
    for (int r = 0; r < count; ++r) {
      SparseRow& row = D[static_cast<std::size_t>(r)];
      double sum = 0.0;
      for (const FilterPoint& p : first[r]) {
        if (p.Dir != level) continue;
        double f = 1.0;
        if (focusing) {
          const double diff = double(st.ModelVector[offset + p.Col]) - st.ModelVector[offset + r];
          // With IRLSEpsilon 0.01 a difference of 0.1 gives 0.01 / 0.02 = 0.5 and a difference of
          // 1 about 0.01, so strong contrasts are hardly smoothed.
          f = st.IRLSEpsilon / (diff * diff + st.IRLSEpsilon);
        }
        row.emplace_back(p.Col, -p.Weight * f);
        sum += p.Weight * f;
        reach = std::max(reach, std::abs(p.Col - r));
      }
      // The row's own entry balances its links, so a row of D sums to zero. Two cells linked both
      // ways with weight 1 and no focusing give (1, -1) and (-1, 1); the filter then gets -2.01 on
      // the diagonal and 2 beside it.
      if (sum != 0.0) row.emplace_back(r, sum);
    }
    // A row of D extends at most reach columns to either side, so rows more than 2 reach apart
    // share no column and their product is zero. Only i >= r is computed, and the mirrored entry
    // is appended along with it.
    for (int r = 0; r < count; ++r)
      for (int i = r; i < count && i - r <= 2 * reach + 1; ++i) {
        const double s = RowDot(D[static_cast<std::size_t>(r)], D[static_cast<std::size_t>(i)]);
        if (s == 0.0) continue;
        if (i == r) {
          result[r][0].Weight -= s;
        } else {
          result[r].Append(FilterPoint{i, -s, level});
          result[i].Append(FilterPoint{r, -s, level});
        }
      }
  }
  for (auto& row : result) row[0].Weight -= kProductDamping;
  st.FlatnessFilter = result;
}

}  // namespace

void AddConstraintEntry(DynArray<ConstraintEntryTD>& column, double value, int key) {
  if (value == 0) return;
  for (ConstraintEntryTD& e : column)
    if (e.Key == key) {
      // Terms on the same unknown have to merge: a cell may stand in for its own missing
      // neighbour, or one neighbour may lie both right of and below a group.
      e.Value += value;
      return;
    }
  column.Append(ConstraintEntryTD{key, value});
}

void BuildConstraintNeighbours(StateTD& st) {
  st.ConstraintNeighbours = DynArray<ConstraintCellTD>(st.ParamCount);
  const int rows = st.CellParam.Length();
  for (int i = 0; i < st.ParamCount; ++i)
    for (const IntPoint& at : st.ParamGroups[i]) {
      const int x = at.x, z = at.y;
      if (z + 1 < rows) {
        const int c = st.CellParam[z + 1][x];
        // A position of the same group (c == i) or without a parameter (-1) is no neighbour. A
        // cell that touches the group at several positions counts once in the means.
        if (c != i && c != -1) AddUnique(st.ConstraintNeighbours[i].Below, c);
      }
      if (x + 1 < st.CellParam[z].Length()) {
        const int c = st.CellParam[z][x + 1];
        if (c != i && c != -1) AddUnique(st.ConstraintNeighbours[i].Right, c);
      }
    }
}

void CrossGradientValues(const StateTD& st, arofsingleM& t, const arofsingleM& m) {
  const int P = st.ParamCount, K = BlockCount(st);
  t = arofsingleM(std::max(K - 1, 0) * P);
  for (int b = 1; b < K; ++b)
    for (int k = 0; k < P; ++k) {
      if (Skipped(st, k)) continue;
      const LocalGradients g = Local(st, m, b, k);
      // Equals (B0 - d)(Rb - e) - (R0 - d)(Bb - e), which is zero where both blocks change in the
      // same direction or one is flat. With d = 1, R0 = 2, B0 = 1 and e = 3, Rb = 3, Bb = 4 it
      // gives 0 - 2 + 1 = -1.
      t[(b - 1) * P + k] =
          static_cast<float>((g.Rb - g.e) * g.B0 + (g.e - g.Bb) * g.R0 + (g.Bb - g.Rb) * g.d);
    }
}

void BuildConstraintJacobian(StateTD& st, const arofsingleM& m) {
  const int P = st.ParamCount, K = BlockCount(st);
  st.ConstraintColumns = SparseColumnsTD(K * P);
  SparseColumnsTD& c = st.ConstraintColumns;
  for (int b = 1; b < K; ++b)
    for (int k = 0; k < P; ++k) {
      if (Skipped(st, k)) continue;
      const LocalGradients g = Local(st, m, b, k);
      // The row number of C has to equal the index of this value in t, or C^T t would mix cells.
      // The entries below are the partial derivatives of the formula for t; a mean hands each of
      // its nr or nb cells an equal part.
      const int key = (b - 1) * P + k;
      const double nr = g.right.Length(), nb = g.below.Length();
      AddConstraintEntry(c[k], g.Bb - g.Rb, key);
      for (int n : g.right) AddConstraintEntry(c[n], (g.e - g.Bb) / nr, key);
      for (int n : g.below) AddConstraintEntry(c[n], (g.Rb - g.e) / nb, key);
      AddConstraintEntry(c[b * P + k], g.R0 - g.B0, key);
      for (int n : g.right) AddConstraintEntry(c[b * P + n], (g.B0 - g.d) / nr, key);
      for (int n : g.below) AddConstraintEntry(c[b * P + n], (g.d - g.R0) / nb, key);
    }
}

void BuildConstraintNormal(StateTD& st) {
  const int n = st.ConstraintColumns.Length();
  // The rows of C, then every pair of entries of one row.
  std::vector<std::vector<std::pair<int, double>>> rows;
  for (int a = 0; a < n; ++a)
    for (const ConstraintEntryTD& e : st.ConstraintColumns[a]) {
      if (e.Key >= static_cast<int>(rows.size())) rows.resize(static_cast<std::size_t>(e.Key) + 1);
      rows[static_cast<std::size_t>(e.Key)].emplace_back(a, e.Value);
    }
  st.ConstraintNormal = SparseColumnsTD(n);
  // A row with 2 in column 0 and 3 in column 5 adds 4 and 6 to column 0, and 6 and 9 to column 5.
  // Both halves are stored, so AddConstraintNormalProduct can read a column as a row.
  for (const auto& row : rows)
    for (const auto& [a, va] : row)
      for (const auto& [b, vb] : row) AddConstraintEntry(st.ConstraintNormal[a], va * vb, b);
}

void ConstraintTransposeProduct(const StateTD& st, const arofsingleM& t, arofsingleM& q) {
  const int n = st.ConstraintColumns.Length();
  q = arofsingleM(n);
  for (int a = 0; a < n; ++a) {
    float s = 0;
    for (const ConstraintEntryTD& e : st.ConstraintColumns[a])
      s += t[e.Key] * static_cast<float>(e.Value);
    q[a] = s;
  }
}

void AddConstraintNormalProduct(const StateTD& st, const arofsingleM& x, double weight,
                                arofsingleM& y) {
  for (int a = 0; a < st.ConstraintNormal.Length(); ++a) {
    double s = 0;
    for (const ConstraintEntryTD& e : st.ConstraintNormal[a]) s += e.Value * x[e.Key];
    // x and y must be different arrays, since the following rows still read x.
    y[a] += static_cast<float>(weight * s);
  }
}

void BuildProductFilterTD(StateTD& st) {
  if (!st.SmoothnessOn) return;
  const FilterRows first = st.FlatnessFilter;
  ProductFormTD(st, first, false);
}

void RebuildFocusingFilterTD(StateTD& st) {
  if (st.InversionStyle != 4) return;
  FilterRows first(st.SavedFilter.Length());
  // SavedFilter has to stay in its first form: the product is built anew on each call, and
  // starting from FlatnessFilter would take the product of a product.
  for (int r = 0; r < first.Length(); ++r) first[r] = st.SavedFilter[r].Clone();
  ProductFormTD(st, first, true);
}

void BuildBandPreconditionerTD(StateTD& st, const arofsingleM& m) {
  if (!st.SmoothnessOn) return;
  const int count = st.FlatnessFilter.Length();
  const int offset = std::max(st.KindOffset[st.CurrentKind], 0);
  int b = 0;
  for (int k = 0; k < count; ++k)
    for (const FilterPoint& p : st.FlatnessFilter[k]) b = std::max(b, std::abs(p.Col - k));
  // Row k holds the columns k - b to k with the diagonal at index b; for b = 3 the link from row 5
  // to column 4 lands at index 2.
  st.BandMatrix = DynArray<arofsingleM>(count);
  for (arofsingleM& row : st.BandMatrix) row = arofsingleM(b + 1);
  // The product form carries the focusing weights already; applying them here as well would count
  // them twice.
  const bool focusing = st.InversionStyle == 4 && !st.SmoothnessNorm;
  const double eps = st.IRLSEpsilon;
  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    for (const FilterPoint& p : st.FlatnessFilter[k]) {
      double a = 1.0;
      if (focusing) {
        const double d = double(m[offset + p.Col]) - m[offset + k];
        a = eps / (d * d + eps);
      }
      if (p.Col <= k) st.BandMatrix[k][b - (k - p.Col)] -= static_cast<float>(p.Weight * a);
      sum += p.Weight * a;
    }
    // The plain filter gets its diagonal from the summed weights. In the product form the negated
    // diagonal already includes the damping.
    if (!st.SmoothnessNorm) st.BandMatrix[k][b] = static_cast<float>(sum + kProductDamping);
  }
  BandFactorize(st.BandMatrix);
}

void ApplyPreconditionerTD(const StateTD& st, const arofsingleM& r, arofsingleM& z, double x) {
  if (z.Length() != r.Length()) z = arofsingleM(r.Length());
  const int rows = st.FlatnessFilter.Length();
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (!st.InvertKind[kind] || st.KindOffset[kind] < 0) continue;
    const int offset = st.KindOffset[kind];
    // A kind without smoothing weight keeps only the damping: no division by 0.
    const double smoothing = st.KindSmoothing[kind] > 0 ? st.KindSmoothing[kind] : 1.0;
    arofsingleM t(rows);
    // Dividing by x and the kind's smoothing first lets one factorised band, free of both, serve
    // all blocks and different smoothing factors. x must not be 0.
    for (int j = 0; j < rows; ++j) t[j] = static_cast<float>(r[offset + j] / x / smoothing);
    if (!st.SmoothnessOn) {
      for (int j = 0; j < rows; ++j) z[offset + j] = t[j];
      continue;
    }
    const bool scaled = st.LimitsScaling && st.ColumnScale.Length() == r.Length();
    if (scaled)
      for (int j = 0; j < rows; ++j) t[j] *= st.ColumnScale[offset + j];
    BandSolve(st.BandMatrix, t);
    for (int j = 0; j < rows; ++j)
      z[offset + j] = scaled ? t[j] / st.ColumnScale[offset + j] : t[j];
  }
}

}  // namespace qv::engine64::td
