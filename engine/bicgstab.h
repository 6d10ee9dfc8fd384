#pragma once

#include <cstdint>
#include <functional>

#include "numeric/arrays.h"
#include "numeric/fvector.h"

// The stabilised bi-conjugate gradient iteration of the regularised normal equations,
// in single precision on the 4-lane work vectors, for a system given only by its
// product with a vector.
namespace qv {

// y := A x; x and y have the system's length.
using SystemProduct = std::function<void(const TSSEVector& x, TSSEVector& y)>;

// The seven work vectors of the solver (r, r^, x, x_best, v, t, p), kept between solves
// and re-sized when the system's length changes.
struct BiCGStabWork {
  TSSEVector r, rHat, x, xBest, v, t, p;
  // The last solve broke down on its first step (a residual that is not a number, from
  // a product or a right-hand side that is not finite): its zeros solve nothing.
  bool brokeDownAtOnce = false;
};

// Solves A x = b from the start value 0, at most maxIterations steps. Stops early, after
// more than 10 steps, once the squared relative residual |r|^2 / |b|^2 falls below
// 1e-7, and at once when it is not a number (a breakdown). The solution is the iterate
// with the smallest relative residual seen, as doubles of b's length; a zero b gives
// zeros without a product (a breakdown on the first step gives zeros too, and sets
// work.brokeDownAtOnce). Returns the number of products formed.
int BiCGStabSolve(const SystemProduct& product, const TSSEVector& b, int maxIterations,
                  BiCGStabWork& work, arofdoubleM& solution);

// sum a[i] b[i] over a's length, in extended precision; 0 for an empty a.
double DotProduct(const arofdoubleM& a, const arofdoubleM& b);

}  // namespace qv
