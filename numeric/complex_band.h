#pragma once

#include "numeric/arrays.h"
#include "numeric/complex.h"

// Complex-symmetric band systems of the complex-conductivity finite elements and the
// small kernels on runs of complex numbers they are built from. All products are
// ordinary complex products: the matrices are symmetric, not Hermitian, so nothing is
// conjugated.
//
// Band form: with h the half bandwidth, row r (one per node) holds h + 1 entries; entry h
// is the diagonal and entry h - (r - c) the element of row r and column c for
// r - h <= c <= r. Entries for columns below 0 (the first h rows) hold zeros. After
// FactorBandLDLT the same storage holds the unit lower multipliers below the diagonal and
// the reciprocal pivots on it.
namespace qv {

// a := a + b.
void ComplexAccumulate(complex& a, complex b);
// a := a + b c.
void CMulAdd(complex& a, complex b, complex c);
// a := a - b c.
void CMulSub(complex& a, complex b, complex c);
// With c = a[n]: a[k] := a[k] - b[k] c for k = 0 .. n - 1 (n >= 1).
void CMulSubRun(complex* a, const complex* b, int n);
// Sum of a[k] b[k] for k = 0 .. n - 1 (n >= 1), formed in two partial sums
// P = sum re(b[k]) a[k] and Q = sum im(b[k]) a[k] (in index order), returned as
// (re P - im Q, im P + re Q). That order fixes the last bits.
complex CDotRun(const complex* a, const complex* b, int n);

// Sizes a complex matrix to rows x columns, or a vector to n entries; entries that are
// new are zero, those within the old size keep their values.
void SetComplexMatrixSize(ararofcomplexM& a, int rows, int columns);
void SetComplexVectorSize(arofcomplexM& a, int n);

struct ComplexBandFactorResult {
  // Row of the first pivot that came out zero or not finite; -1 when there is none. The
  // factorisation stops there and the factor must not be used.
  int badPivotRow = -1;
  bool Ok() const { return badPivotRow < 0; }
};

// The half bandwidth of a band matrix: entries per row minus 1 (0 for an empty matrix).
int ComplexBandHalfWidth(const ararofcomplexM& band);

// Complex symmetric L D L^T without pivoting, in place, row by row.
ComplexBandFactorResult FactorBandLDLT(ararofcomplexM& band);

// x := A^-1 b from the factor; x may be b itself. b and x hold at least one entry per
// factor row.
void SolveBandLDLT(const ararofcomplexM& factor, const arofcomplexM& b, arofcomplexM& x);

}  // namespace qv
