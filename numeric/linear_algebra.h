#pragma once

#include "numeric/arrays.h"

// Small dense linear algebra on row-major matrices (an m x n matrix is m rows of n
// elements; m = number of rows, n = length of the first row): Gauss-Jordan
// inversion, singular value decomposition in double and extended precision with its
// back-substitution, and the symmetric eigen-decomposition.
//
// The decompositions work in place on the caller's matrix, as the classical
// procedures do; arrays they create are returned. Failures are not returned as
// codes: Gauss-Jordan and the QL iteration show a message through
// platform::ShowMessage and go on, the others go on silently. Results of a singular
// or non-converging case are then not finite or not accurate.

namespace qv {

// |b| when a >= 0, else -|b|.
double SignTransfer(double a, double b);
long double SignTransfer(long double a, long double b);

// sqrt(a² + b²) scaled by the larger magnitude, so that it neither overflows nor
// underflows; 0 when both are 0.
long double HypotExtended(long double a, long double b);

// Gauss-Jordan elimination with full pivoting on the n x n matrix a and the
// right-hand side b (n = length of a). On return a holds the inverse, b holds the
// solution as the elimination transformed it, and the returned x is the inverse
// times b as it was passed in. A singular matrix shows
// "pause 1 in GAUSSJ - singular matrix" (possibly several times) and gives
// non-finite values.
arofdoubleM GaussJordan(ararofdoubleM& a, arofdoubleM& b);

// A = U · diag(w) · Vᵀ; U (m x n) is left in the input matrix.
struct SvdFactors {
  arofdoubleM w;    // n singular values, >= 0, in no particular order
  ararofdoubleM v;  // n x n; column j belongs to w[j]
};
struct SvdFactorsExtended {
  aroffloatM w;
  araroffloatM v;
};

// Golub-Reinsch decomposition of the m x n matrix a (m >= n); a := U. At most 230
// QR iterations per singular value; a value that has not converged by then is left
// as it is, without a report. A matrix with more columns than rows is a caller
// error: asserted, and otherwise left untouched with empty factors returned.
SvdFactors SvdDecompose(ararofdoubleM& a);

// The same in extended precision, with at most 130 iterations per singular value.
SvdFactorsExtended SvdDecomposeExtended(araroffloatM& a);

// x = V · diag(1/w) · Uᵀ · b for U (m x n), w (n), V (n x n), b (m); a term with
// w[j] = 0 contributes nothing.
arofdoubleM SvdBackSubstitute(const ararofdoubleM& u, const arofdoubleM& w, const ararofdoubleM& v,
                              const arofdoubleM& b);

// Least-squares solution of a · x = b from the SVD of a copy of the leading n x n
// block of a (n = length of a); singular values below threshold times the largest
// are dropped, which gives the minimum-norm solution of a rank-deficient system.
// a is not changed.
arofdoubleM SolveSvd(const ararofdoubleM& a, const arofdoubleM& b, double threshold);

// Diagonal d and sub-diagonal e (e[0] = 0) of the Householder reduction of a
// symmetric matrix.
struct TridiagonalForm {
  arofdoubleM d;
  arofdoubleM e;
};

// Householder reduction of the symmetric n x n matrix a; a := the orthogonal matrix
// Q of the reduction.
TridiagonalForm TridiagonalizeSymmetric(ararofdoubleM& a);

// QL iterations with implicit shifts on the tridiagonal matrix (d, e): d := its
// eigenvalues, e is destroyed, z := z · rotations (z = Q gives the eigenvectors of
// the reduced matrix in its columns). An eigenvalue that needs more than 30
// iterations shows "pause in routine TQLI too many iterations" (once per call);
// after 100 iterations it is given up, so that NaN input cannot hang the program.
void TridiagonalQL(arofdoubleM& d, arofdoubleM& e, ararofdoubleM& z);

// Sorts d descending and moves the columns of z with it.
void SortEigenpairs(arofdoubleM& d, ararofdoubleM& z);

// Eigenvalues (descending) and orthonormal eigenvectors (column k belongs to d[k])
// of a symmetric matrix.
struct EigenSystem {
  arofdoubleM d;
  ararofdoubleM z;
};

// Eigen-decomposition of the symmetric n x n matrix a. The eigenvectors are computed
// in a's storage: the returned z is the very array a (they share), so the caller's
// matrix holds the eigenvectors afterwards.
EigenSystem EigenSymmetric(ararofdoubleM& a);

}  // namespace qv
