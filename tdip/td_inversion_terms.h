#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/inversion_steps.h"
#include "numeric/arrays.h"
#include "numeric/fvector.h"
#include "numeric/robust_weights.h"

// The scalar pieces of the full-waveform inversion that need no engine: the
// pseudo-logarithmic transform of the data, the trend factor of its coefficient, the
// robust reweighting of the data and the single-precision BiCGStab solver of the normal
// equations.
namespace qv {

// The transform of value v with normaliser n, pseudo-log coefficient a and trend factor f:
// linear (v / |n|) when n is -1 or a is negative, otherwise
// sign(v) log10(|v / n| / (a f) + 1), with sign(0) = +1.
double DataTransform(double v, double n, double a, double f);
// dT/dv of DataTransform.
double DataTransformDerivative(double v, double n, double a, double f);

// The trend factor of iteration `iteration` (counted from 0) of a run of maxIterations:
// 5 in the first iteration, falling geometrically to 1 in the last. A run of one
// iteration uses 1.
double TrendFactorFor(int iteration, int maxIterations);

// MeanAbs: the one of engine/inversion_steps.h.

// The automatic pseudo-log coefficient of a data set, from the decay of every receiver
// (its channel values in order): the smallest zone (a power of two times a fifth of the
// smallest value above 1e-8) that no longer shrinks the summed steps between
// neighbouring values of one sign by less than a fifth, times 5. 1e30 without a value
// above 1e-8.
double EstimateLogCoeffOf(const std::vector<std::vector<double>>& decays);

// y := A x for the solver: y arrives cleared and of x's length.
using NormalProduct = std::function<void(const TSSEVector& x, TSSEVector& y)>;

// Solves A x = b by a stabilised biconjugate-gradient iteration in single precision,
// starting from x = 0, and returns the iterate with the smallest residual (as doubles,
// of b's length). b = 0 returns zeros without a product. The iteration ends early when
// the relative squared residual falls below 1e-6 after more than 20 steps while
// inversionIteration is below 6, or when it stops being a number. products, when given,
// receives the number of operator products.
arofdoubleM SolveNormalEquationsTD(const NormalProduct& product, int maxIterations,
                                   const arofdoubleM& b, int inversionIteration,
                                   int* products = nullptr);

}  // namespace qv
