#pragma once

#include "numeric/arrays.h"

namespace qv {

// Two-lane packed double kernels, the inner loops of the grid covariance.
//
// Both walk the arrays four elements at a time from the end (n-4..n-1, then
// n-8..n-5, ...) in two lanes of two doubles, then the n mod 4 leading elements one
// at a time from the highest index down. The order is part of the contract: it
// decides the last bits of DotDoubles, and the SSE2 and scalar paths keep it alike.
//
// Both throw std::out_of_range when either array is empty. b must be at least as
// long as a; a shorter b is a caller error (asserted; without assertions only the
// common length is used).

// Sum of a[i] * b[i] over the indexes of a.
double DotDoubles(const arofdoubleM& a, const arofdoubleM& b);

// a[i] := a[i] * b[i] over the indexes of a; returns a itself (shared, not copied).
arofdoubleM MulDoublesInPlace(arofdoubleM& a, const arofdoubleM& b);

// The inner product of the console engines' band factorisation and solves over n
// elements that need not be aligned: two lanes (even and odd elements) over the first n
// rounded down to 4, the lanes added, then the remaining products one by one in index
// order. The SSE2 and scalar paths give the same bits. n <= 0 gives 0.
double DotDoublesBlocks4(const double* a, const double* b, int n);

namespace detail {
// The portable path of DotDoubles, with the same summation order as the packed one.
// Public only so that tests can check that both paths agree bit for bit.
double DotDoublesScalar(const double* a, const double* b, int n);
}  // namespace detail

}  // namespace qv
