#pragma once

#include "engine/band_solver.h"
#include "numeric/arrays.h"

// The banded L D L^T factorisation of the engine's finite-element systems and its solves.
//
// A band matrix is n rows of h + 1 doubles (h the half bandwidth, h < n): row i holds
// entry (i, j) at position h + j - i for j = max(0, i - h) .. i, the diagonal at h.
// The factor keeps the same layout: L below the diagonal (unit diagonal implied) and
// 1 / d_i at position h. The inner products are summed as DotDoublesRange does.
namespace qv::engine64 {

// Factorises a into f (f may be the same storage as a). A pivot that is exactly 0 or
// not finite stores 0 for its inverse and is counted in the result: the system is
// singular, and the caller must not use the factor's solutions.
BandFactorResult LDLTFactorize(const ararofdoubleM& a, ararofdoubleM& f);

// x := A^-1 b with the factor f; x is cleared first and b is all zeros afterwards, so
// that the next sparse right side can be written without clearing. b and x must have
// at least as many elements as f has rows.
void LDLTSolve(const ararofdoubleM& f, arofdoubleM& b, arofdoubleM& x);

// b := A^-1 b.
void LDLTSolveInPlace(const ararofdoubleM& f, arofdoubleM& b);

}  // namespace qv::engine64
