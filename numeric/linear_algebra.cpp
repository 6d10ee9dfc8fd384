/*
 * Solves small dense problems along three routes that reuse the matrix storage for their result.
 * Elimination turns the matrix into its inverse. The singular value route reduces the matrix to
 * two diagonals, builds the orthogonal factors from reflectors kept in the matrix itself, then
 * rotates until the second diagonal is negligible; back-substitution consumes those factors. The
 * symmetric route must run as tridiagonalisation, QL, sort, because each step works on the matrix
 * the previous one left. Both iterations call an element negligible when adding it to a reference
 * magnitude does not change that magnitude in floating point.
 */
#include "numeric/linear_algebra.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/messages.h"

namespace qv {

namespace {

constexpr const char* kGaussJordanSingular = "pause 1 in GAUSSJ - singular matrix";
constexpr const char* kQLTooManyIterations = "pause in routine TQLI too many iterations";

// The QL iteration reports after this many iterations on one eigenvalue...
constexpr int kQLReportAfter = 30;
// ...and gives the eigenvalue up after this many, which well-posed input never needs
// (two or three per eigenvalue are usual) but NaN input would otherwise spin forever.
constexpr int kQLGiveUpAfter = 100;

void ShowGaussJordanSingular() {
  platform::ShowMessage(kGaussJordanSingular, platform::MessageKind::Warning);
}

// The two decompositions differ only in precision, iteration limit, which
// hypotenuses are scaled and the form of one convergence test.
struct DoubleSvdRules {
  using Real = double;
  static constexpr int kMaxIterations = 230;
  static double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }
  // With anorm = 1, an r of 1e-17 is lost in the rounded sum and counts as zero, while 1e-15 still
  // changes it and does not.
  static bool SuperDiagonalNegligible(double r, double anorm) {
    return std::abs(r) + anorm == anorm;
  }
};

struct ExtendedSvdRules {
  using Real = long double;
  static constexpr int kMaxIterations = 130;
  static long double Hypot(long double a, long double b) { return HypotExtended(a, b); }
  static bool SuperDiagonalNegligible(long double r, long double anorm) {
    return std::abs(r + anorm) == anorm;
  }
};

// Golub-Reinsch: Householder bidiagonalisation, accumulation of the right and left
// transformations, implicit-shift QR sweeps on the bidiagonal matrix.
template <class Rules>
void SvdInPlace(DynArray<DynArray<typename Rules::Real>>& a, DynArray<typename Rules::Real>& w,
                DynArray<DynArray<typename Rules::Real>>& v) {
  using Real = typename Rules::Real;
  using Row = DynArray<Real>;
  const int m = a.Length();
  const int n = m > 0 ? a[0].Length() : 0;
  assert(m >= n && "singular value decomposition needs at least as many rows as columns");
  // Repeats the asserted condition for builds without assertions: the loops below index a[i][i]
  // for each column, so they need m >= n. An empty matrix also leaves here, with w and v
  // untouched.
  if (m < n || n == 0) return;

  w = Row(n);
  v = MakeMatrix<Row>(n, n);
  std::vector<Real> r(static_cast<std::size_t>(n));  // super-diagonal
  Real g = 0, scale = 0, anorm = 0, s = 0, f = 0, h = 0;
  int l = 0;

  // Householder reduction to upper bidiagonal form.
  for (int i = 0; i < n; ++i) {
    l = i + 1;
    // Takes the result of the previous pass's row step, so r[i] couples columns i - 1 and i. On
    // the first pass both factors are still 0.
    r[i] = scale * g;
    g = s = scale = 0;
    if (i <= m - 1) {
      for (int k = i; k < m; ++k) scale += std::abs(a[k][i]);
      // Dividing by the sum of magnitudes keeps the squares from overflowing or underflowing. A
      // column of zeros needs no reflection and gives w[i] = 0.
      if (scale != 0) {
        for (int k = i; k < m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        f = a[i][i];
        // g gets the sign opposite to f, so f - g adds magnitudes and nothing cancels. Leaving the
        // scaling aside, a column (3, 4) gives s = 25, g = -5, h = -40 and a leading reflector
        // element of 8.
        g = -SignTransfer(f, std::sqrt(s));
        h = f * g - s;
        a[i][i] = f - g;
        if (i != n - 1) {
          for (int j = l; j < n; ++j) {
            s = 0;
            for (int k = i; k < m; ++k) s += a[k][i] * a[k][j];
            f = s / h;
            for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
          }
        }
        for (int k = i; k < m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i <= m - 1 && i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::abs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k < n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        f = a[i][l];
        g = -SignTransfer(f, std::sqrt(s));
        h = f * g - s;
        a[i][l] = f - g;
        // The part of r beyond i serves as scratch space for the row divided by h; later passes
        // overwrite it with the real super-diagonal.
        for (int k = l; k < n; ++k) r[k] = a[i][k] / h;
        if (i != m - 1) {
          for (int j = l; j < m; ++j) {
            s = 0;
            for (int k = l; k < n; ++k) s += a[j][k] * a[i][k];
            for (int k = l; k < n; ++k) a[j][k] += s * r[k];
          }
        }
        for (int k = l; k < n; ++k) a[i][k] *= scale;
      }
    }
    // The largest sum of a diagonal element and its super-diagonal neighbour becomes the yardstick
    // for every negligibility test below.
    anorm = std::max(anorm, std::abs(w[i]) + std::abs(r[i]));
  }

  // Accumulation of the right-hand transformations.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      // g and l still hold r[i + 1] and i + 1 from the previous pass of this descending loop. A
      // zero g means that row had no reflection, so v only gets its identity border.
      if (g != 0) {
        // Two divisions in a row avoid forming the product a[i][l] * g, which could underflow.
        for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j < n; ++j) {
          s = 0;
          for (int k = l; k < n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k < n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0;
    }
    v[i][i] = 1;
    g = r[i];
    l = i;
  }

  // Accumulation of the left-hand transformations.
  for (int i = n - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    // These places held the row reflectors, which v has already absorbed; they must be cleared
    // before the columns of U are built here.
    for (int j = l; j < n; ++j) a[i][j] = 0;
    if (g != 0) {
      g = 1 / g;
      if (i != n - 1) {
        for (int j = l; j < n; ++j) {
          s = 0;
          for (int k = l; k < m; ++k) s += a[k][i] * a[k][j];
          f = (s / a[i][i]) * g;
          for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
        }
      }
      for (int j = i; j < m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j < m; ++j) a[j][i] = 0;
    }
    a[i][i] += 1;
  }

  // Diagonalisation of the bidiagonal form.
  for (int k = n - 1; k >= 0; --k) {
    for (int its = 1; its <= Rules::kMaxIterations; ++its) {
      bool cancel = true;
      int nm = 0;
      // Walks up from k to find where the active block starts. A negligible r[l] splits the matrix
      // there; a negligible w[l - 1] also allows a split, but only after r[l] has been rotated
      // away.
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        // r[0] is always 0, so index 0 ends the scan; testing l == 0 as well keeps a
        // NaN anorm from reading w[-1].
        if (l == 0 || Rules::SuperDiagonalNegligible(r[l], anorm)) {
          cancel = false;
          break;
        }
        if (std::abs(w[nm]) + anorm == anorm) break;
      }
      if (cancel) {
        // Starting with c = 0 and s = 1 moves the whole of r[l] into f and leaves 0 in its place.
        // The rotations then chase f down to row k; they act from the left, so only the columns of
        // a change, not v.
        Real c = 0;
        s = 1;
        for (int i = l; i <= k; ++i) {
          f = s * r[i];
          r[i] = c * r[i];
          if (std::abs(f) + anorm == anorm) break;
          g = w[i];
          h = Rules::Hypot(f, g);
          w[i] = h;
          h = 1 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const Real y = a[j][nm];
            const Real z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      Real z = w[k];
      // The block has shrunk to one element, so w[k] has converged. A negative value is made
      // positive by negating its column of v, which leaves the product of the factors unchanged.
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      // Shift from the bottom 2 x 2 minor.
      Real x = w[l];
      nm = k - 1;
      Real y = w[nm];
      g = r[nm];
      h = r[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
      g = Rules::Hypot(f, Real(1));
      f = ((x - z) * (x + z) + h * ((y / (f + SignTransfer(f, g))) - h)) / x;
      // QR sweep.
      Real c = 1;
      s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = r[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Rules::Hypot(f, h);
        r[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        // Each step applies two rotations: this one acts from the right and updates v, the second
        // acts from the left and updates the columns of a.
        for (int q = 0; q < n; ++q) {
          const Real xv = v[q][j];
          const Real zv = v[q][i];
          v[q][j] = xv * c + zv * s;
          v[q][i] = zv * c - xv * s;
        }
        z = std::sqrt(f * f + h * h);
        w[j] = z;
        // With z = 0 any rotation will do, so the c and s of the first rotation stay in force
        // instead of a division by zero.
        if (z != 0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int q = 0; q < m; ++q) {
          const Real ya = a[q][j];
          const Real za = a[q][i];
          a[q][j] = ya * c + za * s;
          a[q][i] = za * c - ya * s;
        }
      }
      // The sweep leaves the block's remaining coupling in r[k], which the next iteration tests
      // again.
      r[l] = 0;
      r[k] = f;
      w[k] = x;
    }
  }
}

void SwapColumns(ararofdoubleM& z, int a, int b) {
  for (int k = 0; k < z.Length(); ++k) std::swap(z[k][a], z[k][b]);
}

}  // namespace

// A negative zero counts as positive here, unlike with std::copysign: SignTransfer(-0.0, 3) is 3.
double SignTransfer(double a, double b) {
  return a >= 0 ? std::abs(b) : -std::abs(b);
}

long double SignTransfer(long double a, long double b) {
  return a >= 0 ? std::abs(b) : -std::abs(b);
}

long double HypotExtended(long double a, long double b) {
  const long double absA = std::abs(a);
  const long double absB = std::abs(b);
  const long double p = std::max(absA, absB);
  const long double q = std::min(absA, absB);
  // Guards the division below. For 3 and 4 the ratio is 0.75, the root of 1.5625 is 1.25, and 4 *
  // 1.25 = 5.
  if (p == 0) return 0;
  const long double ratio = q / p;
  return p * std::sqrt(ratio * ratio + 1);
}

arofdoubleM GaussJordan(ararofdoubleM& a, arofdoubleM& b) {
  const int n = a.Length();
  assert(b.Length() >= n);
  // The elimination overwrites b, so the original is cloned first for the final product with the
  // inverse.
  const arofdoubleM b0 = b.Clone();
  // -1: not yet a pivot column; 0: used once; above 0: used again (singular).
  std::vector<int> state(static_cast<std::size_t>(n), -1);
  std::vector<int> pivotRow(static_cast<std::size_t>(n));
  std::vector<int> pivotColumn(static_cast<std::size_t>(n));

  for (int pass = 0; pass < n; ++pass) {
    double big = 0;
    int row = -1;
    int col = -1;
    for (int j = 0; j < n; ++j) {
      if (state[j] == 0) continue;
      for (int k = 0; k < n; ++k) {
        if (state[k] == -1) {
          // Because the test is >= and big starts at 0, even a zero element is accepted as pivot;
          // row stays -1 only if every comparison failed, as with NaN.
          if (std::abs(a[j][k]) >= big) {
            big = std::abs(a[j][k]);
            row = j;
            col = k;
          }
        } else if (state[k] > 0) {
          ShowGaussJordanSingular();
        }
      }
    }
    if (row < 0) {
      // Only NaN candidates: take the first one, so the NaN spreads into the result
      // instead of an undefined pivot being used.
      for (int j = 0; j < n && row < 0; ++j) {
        if (state[j] == 0) continue;
        for (int k = 0; k < n; ++k) {
          if (state[k] == -1) {
            row = j;
            col = k;
            break;
          }
        }
      }
      assert(row >= 0);
      if (row < 0) break;
    }

    ++state[col];
    // Brings the pivot onto the diagonal. The right-hand side moves along, and the pair is
    // recorded so that the inverse can be unscrambled at the end.
    if (row != col) {
      std::swap_ranges(a[row].begin(), a[row].end(), a[col].begin());
      std::swap(b[row], b[col]);
    }
    pivotRow[pass] = row;
    pivotColumn[pass] = col;

    if (a[col][col] == 0) ShowGaussJordanSingular();
    const double inverse = 1.0 / a[col][col];
    // The inverse grows in the storage of a: the 1 stands for the identity column and is scaled
    // with the row. For a 1 x 1 matrix holding 4 this leaves 0.25.
    a[col][col] = 1;
    for (int l = 0; l < n; ++l) a[col][l] *= inverse;
    b[col] *= inverse;

    for (int r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      // Zeroed before the subtraction for the same reason: the loop then leaves -inverse * f here,
      // an element of the inverse.
      a[r][col] = 0;
      for (int l = 0; l < n; ++l) a[r][l] -= a[col][l] * f;
      b[r] -= b[col] * f;
    }
  }

  // Undo the row exchanges as column exchanges of the inverse.
  for (int pass = n - 1; pass >= 0; --pass) {
    if (pivotRow[pass] != pivotColumn[pass]) SwapColumns(a, pivotRow[pass], pivotColumn[pass]);
  }

  arofdoubleM x(n);
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int t = 0; t < n; ++t) sum += a[i][t] * b0[t];
    x[i] = sum;
  }
  return x;
}

SvdFactors SvdDecompose(ararofdoubleM& a) {
  SvdFactors result;
  SvdInPlace<DoubleSvdRules>(a, result.w, result.v);
  return result;
}

SvdFactorsExtended SvdDecomposeExtended(araroffloatM& a) {
  SvdFactorsExtended result;
  SvdInPlace<ExtendedSvdRules>(a, result.w, result.v);
  return result;
}

arofdoubleM SvdBackSubstitute(const ararofdoubleM& u, const arofdoubleM& w, const ararofdoubleM& v,
                              const arofdoubleM& b) {
  const int m = u.Length();
  const int n = w.Length();
  assert(b.Length() >= m && v.Length() >= n);
  std::vector<double> tmp(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    double s = 0;
    // Skipping the division leaves this component at 0, so directions that the caller zeroed in w
    // drop out of x.
    if (w[j] != 0) {
      for (int i = 0; i < m; ++i) s += u[i][j] * b[i];
      s /= w[j];
    }
    tmp[j] = s;
  }
  arofdoubleM x(n);
  for (int j = 0; j < n; ++j) {
    double s = 0;
    for (int k = 0; k < n; ++k) s += v[j][k] * tmp[k];
    x[j] = s;
  }
  return x;
}

arofdoubleM SolveSvd(const ararofdoubleM& a, const arofdoubleM& b, double threshold) {
  const int n = a.Length();
  ararofdoubleM u = MakeMatrix<arofdoubleM>(n, n);
  for (int i = 0; i < n; ++i) std::copy_n(a[i].begin(), n, u[i].begin());
  SvdFactors f = SvdDecompose(u);
  double wmax = 0;
  for (double wj : f.w) wmax = std::max(wmax, wj);
  // Singular values 10, 1 and 1e-9 with a threshold of 1e-6 give a cut of 1e-5, which drops only
  // the last.
  const double cut = wmax * threshold;
  for (double& wj : f.w) {
    // The negated comparison also zeroes a NaN, which a plain wj < cut would let through.
    if (!(wj >= cut)) wj = 0;
  }
  return SvdBackSubstitute(u, f.w, f.v, b);
}

TridiagonalForm TridiagonalizeSymmetric(ararofdoubleM& a) {
  const int n = a.Length();
  TridiagonalForm t{arofdoubleM(n), arofdoubleM(n)};
  if (n == 0) return t;
  arofdoubleM& d = t.d;
  arofdoubleM& e = t.e;

  for (int i = n - 1; i >= 1; --i) {
    const int l = i - 1;
    double h = 0;
    double scale = 0;
    if (l > 0) {
      for (int k = 0; k <= l; ++k) scale += std::abs(a[i][k]);
    }
    // The row already has nothing left of its sub-diagonal element, so no reflection is made; h
    // stays 0 and marks this for the accumulation below.
    if (l == 0 || scale == 0) {
      e[i] = a[i][l];
    } else {
      for (int k = 0; k <= l; ++k) {
        a[i][k] /= scale;
        h += a[i][k] * a[i][k];
      }
      double f = a[i][l];
      double g = -SignTransfer(f, std::sqrt(h));
      e[i] = scale * g;
      h -= f * g;
      a[i][l] = f - g;
      f = 0;
      for (int j = 0; j <= l; ++j) {
        // Column i keeps the reflector divided by h, while row i keeps the reflector itself; the
        // accumulation needs both.
        a[j][i] = a[i][j] / h;
        g = 0;
        // Only the lower triangle is kept current, so the product switches from row j to column j
        // at the diagonal.
        for (int k = 0; k <= j; ++k) g += a[j][k] * a[i][k];
        for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
        e[j] = g / h;
        f += e[j] * a[i][j];
      }
      const double hh = f / (h + h);
      for (int j = 0; j <= l; ++j) {
        f = a[i][j];
        g = e[j] - hh * f;
        e[j] = g;
        for (int k = 0; k <= j; ++k) a[j][k] -= (f * e[k] + g * a[i][k]);
      }
    }
    // Holds h only for now; the accumulation uses it as a flag and then replaces it with the true
    // diagonal element.
    d[i] = h;
  }
  d[0] = 0;
  e[0] = 0;

  // Accumulate the transformations into a.
  for (int i = 0; i < n; ++i) {
    if (d[i] != 0) {
      for (int j = 0; j < i; ++j) {
        double g = 0;
        for (int k = 0; k < i; ++k) g += a[i][k] * a[k][j];
        for (int k = 0; k < i; ++k) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1;
    // Gives row and column i the form of the identity, so the next, larger reflection finds a
    // proper orthogonal block.
    for (int j = 0; j < i; ++j) a[j][i] = a[i][j] = 0;
  }
  return t;
}

void TridiagonalQL(arofdoubleM& d, arofdoubleM& e, ararofdoubleM& z) {
  const int n = d.Length();
  assert(e.Length() >= n);
  if (n == 0) return;
  // Shifts the sub-diagonal so that e[i] couples d[i] and d[i + 1]; the freed last place becomes
  // 0.
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0;

  bool reported = false;
  for (int l = 0; l < n; ++l) {
    int iterations = 0;
    int m = l;
    do {
      // Finds the end of the unreduced block that starts at l. If no e[m] is negligible, m stops
      // at n - 1; m == l means d[l] has converged.
      for (m = l; m < n - 1; ++m) {
        const double dd = std::abs(d[m]) + std::abs(d[m + 1]);
        if (std::abs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iterations == kQLReportAfter && !reported) {
        platform::ShowMessage(kQLTooManyIterations, platform::MessageKind::Warning);
        reported = true;
      }
      // Leaves only the loop for this l; d[l] stays as it is and the next eigenvalue is still
      // tried.
      if (iterations == kQLGiveUpAfter) break;
      ++iterations;

      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(g * g + 1.0);
      g = d[m] - d[l] + e[l] / (g + SignTransfer(g, r));
      double s = 1;
      double c = 1;
      double p = 0;
      for (int i = m - 1; i >= l; --i) {
        double f = s * e[i];
        const double b = c * e[i];
        // Dividing by the larger magnitude keeps the ratio within 1. For f = 4 and g = 3: c =
        // 0.75, r = 1.25, e[i + 1] = 5, then s = 0.8 and c = 0.6.
        if (std::abs(f) >= std::abs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e[i + 1] = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
          e[i + 1] = g * r;
          c = 1.0 / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int k = 0; k < z.Length(); ++k) {
          f = z[k][i + 1];
          z[k][i + 1] = s * z[k][i] + c * f;
          z[k][i] = c * z[k][i] - s * f;
        }
      }
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    } while (m != l);
  }
}

// Selection sort suits this because it exchanges columns at most n - 1 times. Among equal values
// the last one is taken: (2, 5, 5) becomes (5, 5, 2) by one exchange of the first and third
// columns.
void SortEigenpairs(arofdoubleM& d, ararofdoubleM& z) {
  const int n = d.Length();
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j < n; ++j) {
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      SwapColumns(z, i, k);
    }
  }
}

EigenSystem EigenSymmetric(ararofdoubleM& a) {
  TridiagonalForm t = TridiagonalizeSymmetric(a);
  // a now holds the orthogonal matrix of the reduction, so the rotations applied to it yield
  // eigenvectors of the original matrix, not of the tridiagonal one.
  TridiagonalQL(t.d, t.e, a);
  SortEigenpairs(t.d, a);
  return EigenSystem{t.d, a};
}

}  // namespace qv
