#pragma once

#include <functional>

#include "numeric/arrays.h"

namespace qv {
class WorkerPool;
}

// The regularised normal equations of the time-domain inversion: a matrix-free BiCGStab
// in single precision and the product of the sensitivity rows with a vector. The band
// systems of the forward solution use the shared complex LDLᵀ (numeric/complex_band.h).
namespace qv::engine64::td {

// y := N x for the normal operator N of the current iteration.
using NormalOperatorTD = std::function<void(const arofsingleM& x, arofsingleM& y)>;

struct BiCGStabResultTD {
  int iterations = 0;
  double bestRatio = 0;  // the smallest |r|² / |b|² reached
};

// Solves N x = b from x = 0 for at most `limit` iterations; stops once the squared
// residual ratio is below 1e-5 after more than 20 iterations (5 with `preconditioned`)
// or when it is NaN. x receives the best iterate; b = 0 gives x = 0 at once. A given
// `precondition` (z := M^-1 r) preconditions from the right.
BiCGStabResultTD SolveNormalEquationsTD(const NormalOperatorTD& normal, const arofsingleM& b,
                                        arofsingleM& x, int limit, bool preconditioned,
                                        const NormalOperatorTD& precondition = {});

// result[k] := rows[k] · r for every row; on the pool, one row per item, when it has two
// or more threads and there are more than 3000 rows.
void NormalProductTD(const DynArray<arofsingleM>& rows, const arofsingleM& r, arofsingleM& result,
                     WorkerPool* pool);

}  // namespace qv::engine64::td
