#pragma once

#include "numeric/arrays.h"

// The symmetric band systems of the finite-element forward solution.
//
// Storage ("lower band"): a matrix of n rows is n rows of W + 1 doubles; row i holds
// the entries A[i][m] for m = i - W .. i at positions 0 .. W, the diagonal at position
// W. W, the half-bandwidth, is taken from the row length. Positions of a row that fall
// before column 0 are never read.
//
// The factor is the root-free Cholesky decomposition A = L D L^T without pivoting, in
// the same storage: the off-diagonal positions hold L (unit diagonal implied), the
// diagonal position holds 1 / D. A zero pivot stores 0 there, so that its unknown is
// taken as 0 by the solve.
namespace qv {

struct BandFactorResult {
  // Pivots that came out zero (within round-off of their diagonal) or not finite,
  // the reference row not counted. Any is a singular (or broken) system whose
  // solution means nothing.
  int zeroPivots = 0;
  int firstZeroPivot = -1;  // row of the first such pivot, -1 none
  bool Singular() const { return zeroPivots > 0; }
};

// How the inner products of the factorisation and of the forward substitution are
// summed. It decides the last bits of the factor and the solution, nothing else.
enum class BandDotOrder {
  Pairs,    // two lanes over the pairs of the whole stretch, then an odd last element
  Blocks4,  // two lanes over the stretch rounded down to 4, then the rest one by one
};

struct BandFactorOptions {
  int referenceRow = -1;       // see FactorBand below
  double zeroPivot = 1e-13;    // |D| <= zeroPivot |A_ii| counts as zero; 0: exact zero only
  BandDotOrder dot = BandDotOrder::Pairs;
};

// Factorises a into f (f may be a itself: the factorisation then runs in place; f
// must otherwise have a's shape). referenceRow, when it is the last row, is treated as
// a zero pivot on purpose: a system that is singular by construction (pure Neumann
// conditions, defined only up to a constant) then takes its last unknown as the
// reference 0 and the others are exact for that choice. A pivot counts as zero when
// |D| <= 1e-13 |A_ii| or it is not finite.
BandFactorResult FactorBand(const ararofdoubleM& a, ararofdoubleM& f, int referenceRow = -1);
// The same with the zero-pivot rule and the summation order chosen. A pivot that is not
// finite always counts as zero.
BandFactorResult FactorBand(const ararofdoubleM& a, ararofdoubleM& f,
                            const BandFactorOptions& options);

// Solves L D L^T x = b in place: x holds b on entry (at least as many elements as f
// has rows).
void SolveBandInPlace(const ararofdoubleM& f, double* x);
// The same with the summation order of the factorisation that made f.
void SolveBandInPlace(const ararofdoubleM& f, double* x, BandDotOrder dot);
// count right-hand sides x[0] .. x[count - 1], four at a time, each with the same
// result, to the last bit, as alone: one pass over the factor serves four solutions.
void SolveBandInPlace(const ararofdoubleM& f, double* const* x, int count);

// Solves with the factor f for rhs into result (both as long as f has rows) and then
// zeroes rhs, so that the next sparse right-hand side can be set without clearing.
void SolveBand(const ararofdoubleM& f, arofdoubleM& rhs, arofdoubleM& result);

// Sets every entry of a band matrix to 0.
void ZeroBand(ararofdoubleM& band);

// out := (scaleU U - A) x for two band matrices of the mesh's connectivity: only the
// diagonals that the quadrilateral elements fill are visited (node-index offsets 0, 1,
// W - 2, W - 1 and W, with the node numbering column by column and W = nodes per
// column + 1), each with its transpose. x and out have as many elements as the
// matrices have rows.
void ElementBandProduct(const ararofdoubleM& u, double scaleU, const ararofdoubleM& a,
                        const double* x, double* out);

// The filled diagonals of u and a row by row, ten values a row (u, then a, at the
// offsets 0, 1, W - 2, W - 1, W), for the compact form of ElementBandProduct, which
// reads one array front to back instead of two scattered band rows. Empty when W < 4
// (the offsets then coincide).
void FilledDiagonals(const ararofdoubleM& u, const ararofdoubleM& a, arofdoubleM& out);
// ElementBandProduct from FilledDiagonals of the two matrices (W their half-bandwidth):
// the same sums in the same order.
void ElementBandProduct(const arofdoubleM& diagonals, int w, double scaleU, const double* x,
                        double* out);
// The same for count vectors x[k] into out[k], each with its own scaleU[k], four per pass
// over the diagonals; each result is what ElementBandProduct gives it alone.
void ElementBandProducts(const arofdoubleM& diagonals, int w, const double* scaleU,
                         const double* const* x, double* const* out, int count);

}  // namespace qv
