/*
 * Builds the smoothness operator from neighbour couplings and solves with a banded form of it to
 * precondition the iterative solvers. ProductForm replaces FlatnessFilter by products of
 * difference rows; BuildBandPreconditioner packs the filter's lower triangle into BandMatrix and
 * factorizes it. ApplyPreconditioner then relies on that factor, so it must be rebuilt whenever
 * the filter or the focusing model changes. The filter holds the operator with a negative sign,
 * which the packing reverses.
 */
#include "engines64/regularisation_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engines64/engine_objective.h"
#include "engines64/single_vectors.h"

namespace qv::engine64 {

// Repeated columns act as if their values had been summed first, since every matching pair
// contributes.
double RowDot(const SparseRow& a, const SparseRow& b) {
  double s = 0.0;
  for (const auto& [ca, va] : a)
    for (const auto& [cb, vb] : b)
      if (ca == cb) s += va * vb;
  return s;
}

namespace {

// The product form of `first` into st.FlatnessFilter; focusing factors from ModelVector
// when `focusing` is set.
void ProductForm(EngineState& st, const arfilt& first, bool focusing) {
  const int count = first.Length();
  arfilt R(count);
  // The diagonal goes in first because later steps address it as entry 0 of its row.
  for (int k = 0; k < count; ++k) R[k].Append({k, k, 0, 0.0});
  for (const std::int32_t code : {DirAbove, DirLeft, DirUpperLeft}) {
    std::vector<SparseRow> D(static_cast<std::size_t>(count));
    int reach = 0;
    for (int k = 0; k < count; ++k) {
      SparseRow& row = D[static_cast<std::size_t>(k)];
      double sum = 0.0;
      for (const filtpoint& e : first[k]) {
        if (e.Dir != code) continue;
        double f = 1.0;
        if (focusing)
          f = FocusingFactor(double(st.ModelVector[e.Col]) - st.ModelVector[k], st.IRLSEpsilon);
        row.emplace_back(e.Col, -e.Weight * f);
        sum += e.Weight * f;
        reach = std::max(reach, std::abs(e.Col - k));
      }
      // The diagonal balances the neighbours, so a row sums to zero and a constant model gives no
      // difference: one coupling of weight 1 yields -1 and +1.
      if (sum != 0.0) row.emplace_back(k, sum);
    }
    for (int k = 0; k < count; ++k)
      for (int i = k; i < count && i - k <= 2 * reach + 1; ++i) {
        const double s = RowDot(D[static_cast<std::size_t>(k)], D[static_cast<std::size_t>(i)]);
        if (s == 0.0) continue;
        if (k == i) {
          R[k][0].Weight -= s;
        } else {
          // Both triangles are stored, and one pair may recur under several codes; readers have to
          // add such entries up.
          R[k].Append({k, i, code, -s});
          R[i].Append({i, k, code, -s});
        }
      }
  }
  for (arfiltrow& row : R) row[0].Weight -= kSmallnessWeight;
  st.FlatnessFilter = R;
}

}  // namespace

void BuildProductFilter(EngineState& st) {
  if (!st.SmoothnessOn) return;
  // The input must still be the first-difference couplings: a second call would form products of
  // products.
  const arfilt first = st.FlatnessFilter;
  ProductForm(st, first, false);
}

void RebuildFocusingFilter(EngineState& st) {
  if (st.InversionStyle != 4) return;
  arfilt first(st.SavedFilter.Length());
  // Starting from the saved couplings keeps the focusing factors of successive rebuilds from
  // multiplying up.
  for (int k = 0; k < first.Length(); ++k) first[k] = st.SavedFilter[k].Clone();
  st.FlatnessFilter = first;
  ProductForm(st, first, true);
}

void BuildBandPreconditioner(EngineState& st, const arofsingleM& m) {
  if (!st.SmoothnessOn) return;
  const int count = st.ParamCount;
  int b = 0;
  for (const arfiltrow& row : st.FlatnessFilter)
    for (const filtpoint& e : row) b = std::max(b, std::abs(e.Col - e.Row));
  st.BandMatrix = DynArray<arofsingleM>(count);
  for (arofsingleM& row : st.BandMatrix) row = arofsingleM(b + 1);
  const bool focusing = st.InversionStyle == 4 && st.SmoothnessNorm == 0;
  const double eps = st.IRLSEpsilon;
  for (int k = 0; k < std::min(count, st.FlatnessFilter.Length()); ++k) {
    double sum = 0.0;
    for (const filtpoint& e : st.FlatnessFilter[k]) {
      double a = 1.0;
      if (focusing) {
        const double d = double(m[e.Col]) - m[k];
        // Equal neighbours keep the full coupling (a = 1); a squared difference equal to eps
        // halves it.
        a = eps / (d * d + eps);
      }
      // Column c of row k sits at b - (k - c), the diagonal at b: with b = 3, row 5 keeps column 4
      // at index 2.
      if (e.Col <= k) st.BandMatrix[k][b - (k - e.Col)] -= static_cast<float>(e.Weight * a);
      sum += e.Weight * a;
    }
    if (st.SmoothnessNorm == 0) {
      const double weight = k < st.ParamWeights.Length() ? st.ParamWeights[k] : 1.0;
      // Replaces the diagonal accumulated above, whereas other norms keep it.
      st.BandMatrix[k][b] = static_cast<float>((sum + kSmallnessWeight) * weight);
    }
  }
  BandFactorize(st.BandMatrix);
}

void ApplyPreconditioner(const EngineState& st, const arofsingleM& r, arofsingleM& z, double x) {
  const int n = r.Length();
  z = arofsingleM(n);
  if (!st.SmoothnessOn) {
    for (int k = 0; k < n; ++k) z[k] = static_cast<float>(r[k] / x);
    return;
  }
  auto scale = [&](int k) {
    double s = st.ParamWeights[k];
    if (st.LimitsScaling) s *= st.ColumnScale[k];
    return s;
  };
  arofsingleM t(n);
  // The scaling is undone after the solve, so no scale factor may be zero.
  for (int k = 0; k < n; ++k) t[k] = static_cast<float>(r[k] / x * scale(k));
  BandSolve(st.BandMatrix, t);
  for (int k = 0; k < n; ++k) z[k] = static_cast<float>(t[k] / scale(k));
}

// Works row by row, since each row needs the finished rows above it. For the matrix (4, 2; 2, 5),
// row 0 stores 1/4; row 1 has w = 2, L = 0.5 and pivot 5 - 2 x 0.5 = 4, stored as 0.25.
void BandFactorize(DynArray<arofsingleM>& band) {
  const int n = band.Length();
  if (n == 0) return;
  const int h = band[0].High();
  for (int i = 0; i < n; ++i) {
    float* ri = band[i].data();
    const int c0 = std::max(0, i - h);
    // Row i's entries, still unscaled: w_ij = A_ij - sum_{l < j} w_il L_jl.
    for (int j = c0 + 1; j < i; ++j) {
      const float* rj = band[j].data();
      // Columns c0 .. j - 1 sit at h + l - i in row i and at h + l - j in row j.
      ri[h + j - i] -= DotSingles4(ri + (h + c0 - i), rj + (h + c0 - j), j - c0);
    }
    float pivot = ri[h];
    // Scaling waits until the whole row is done, because the dot products above need the unscaled
    // w.
    for (int l = i - 1; l >= c0; --l) {
      const float w = ri[h + l - i];
      const float L = w * band[l][h];
      ri[h + l - i] = L;
      pivot -= w * L;
    }
    // A stored 0 makes BandSolve zero that unknown in its diagonal step instead of dividing by
    // zero.
    ri[h] = pivot == 0.0f ? 0.0f : 1.0f / pivot;
  }
}

void BandSolve(const DynArray<arofsingleM>& band, arofsingleM& v) {
  const int n = std::min(band.Length(), v.Length());
  if (n == 0) return;
  const int h = band[0].High();
  float* x = v.data();
  for (int i = 1; i < n; ++i) {
    const int c0 = std::max(0, i - h);
    x[i] -= DotSingles4(band[i].data() + (h + c0 - i), x + c0, i - c0);
  }
  // Multiplies because the factor holds reciprocal pivots.
  for (int i = 0; i < n; ++i) x[i] *= band[i][h];
  // The transposed factor is applied through the rows of L: x[i] is final once all later rows are
  // done, so the order must descend.
  for (int i = n - 1; i >= 1; --i) {
    const float* ri = band[i].data();
    for (int l = std::max(0, i - h); l < i; ++l) x[l] -= ri[h + l - i] * x[i];
  }
}

}  // namespace qv::engine64
