#pragma once

#include "numeric/complex.h"

// Kernels on runs of four consecutive complex numbers (the four nodes of a mesh cell),
// for the cell sensitivities. Products are ordinary complex products, never conjugated.
// The arguments need no alignment.
//
// The sums are formed in two packed accumulators, S1 = sum re(w[k]) d[k] and
// S2 = sum im(w[k]) d[k] (d[k] the complex term, k = 0..3 in order), combined at the end
// as (re S1 - im S2, im S1 + re S2). That order fixes the last bits; the packed and the
// portable forms keep it alike.
namespace qv {

// sum of w[k] (a[k] - b[k]).
complex CDotDiff4(const complex* a, const complex* w, const complex* b);
// sum of w[k] a[k].
complex CDot4(const complex* a, const complex* w);
// out[k] = a[k] - b[k].
void CSub4(complex* out, const complex* a, const complex* b);
// out[k] = a[k] + b[k].
void CAdd4(complex* out, const complex* a, const complex* b);

}  // namespace qv
