#pragma once

#include <utility>
#include <vector>

#include "engines64/engine_state.h"

// The product form of the flatness filter and the band preconditioner of the iterative
// solvers.
namespace qv::engine64 {

// A sparse row of (column, value) pairs, as the product forms build them.
using SparseRow = std::vector<std::pair<int, double>>;
// The dot product of two sparse rows (columns may come in any order).
double RowDot(const SparseRow& a, const SparseRow& b);

// FlatnessFilter := -(sum over the codes 1, 2, 3 of D_L^T D_L + 0.01 I), D_L the
// first-difference operator of the couplings of code L (upper-right couplings left out).
// Every row starts with its diagonal entry. Nothing without SmoothnessOn.
void BuildProductFilter(EngineState& st);
// The same from SavedFilter with the focusing factors of ModelVector (InversionStyle 4
// only).
void RebuildFocusingFilter(EngineState& st);

// BandMatrix from FlatnessFilter (band width: the largest |neighbour - row|), then
// BandFactorize. m is the model of the focusing weights (InversionStyle 4, SmoothnessNorm
// 0). Nothing without SmoothnessOn.
void BuildBandPreconditioner(EngineState& st, const arofsingleM& m);
// z := the preconditioned r / x.
void ApplyPreconditioner(const EngineState& st, const arofsingleM& r, arofsingleM& z, double x);

// Root-free Cholesky of a symmetric band matrix in place (rows of the lower band, the
// diagonal last; afterwards the unit-lower factor and the reciprocal pivots). A pivot
// of exactly 0 stores 0.
void BandFactorize(DynArray<arofsingleM>& band);
// Solves with the factor in place.
void BandSolve(const DynArray<arofsingleM>& band, arofsingleM& v);

}  // namespace qv::engine64
