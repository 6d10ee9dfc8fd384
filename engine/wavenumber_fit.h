#pragma once

#include "numeric/arrays.h"

// Wavenumbers and weights of the 2.5D transform.
//
// The forward solution solves the 2D problem for a few wavenumbers k_i along strike
// and forms the 3D potential as (2/pi) sum_i w_i V(k_i). The set is fitted to the
// identity (2/pi) int_0^inf K0(k r) cos(k y) dk = 1 / sqrt(r^2 + y^2) at the survey's
// own electrode distances r (in the section plane, metres) and strike offsets y.
//
// Working quantities for s wavenumbers and n distances:
//   A_ij = (2/pi) sqrt(r_j^2 + y_j^2) K0(k_i r_j) cos(k_i y_j)   (s x n)
//   U_j  = sum_i w_i A_ij   the approximated potential over the exact one (1 = exact)
//   F    = (1/n) sum_j (ln U_j)^2
namespace qv {

inline constexpr double kTwoOverPi = 0.6366197723675813;

struct TransformWeightFit {
  arofdoubleM weights;  // w, one per wavenumber
  arofdoubleM ratios;   // U, one per distance
};

// Least-squares weights for wavenumbers k at distances r, every distance at the
// strike offset y: the normal equations A A^T w = A 1, each row scaled by the root of
// its diagonal, solved by SVD with a relative singular-value threshold of 1e-12.
TransformWeightFit FitTransformWeights(const arofdoubleM& k, const arofdoubleM& r, double y);

// The same with one strike offset per distance (y parallel to r), solved with
// ALGLIB's SVD and a relative threshold of 1e-14.
TransformWeightFit FitTransformWeightsOffLine(const arofdoubleM& k, const arofdoubleM& r,
                                              const arofdoubleM& y);

// F of the ratios (NaN when a ratio is not positive).
double TransformMisfit(const arofdoubleM& ratios);

// k_i = exp(start + i span / (count - 1)), i = 0 .. count - 1 (one wavenumber exp(start)
// for count 1).
arofdoubleM LogSpacedWavenumbers(double start, double span, int count);

// `count` damped least-squares solutions of the symmetric system G x = b from one
// ALGLIB SVD G = U diag(sigma) V^T: solution m is V diag(1 / (sigma + lambda_m)) U^T b
// (terms with sigma = 0 dropped), lambda_m log-spaced from lambdaMin (m = 0) up to
// lambdaMax. The damping is added to the singular values, not squared. Empty when G or
// b is not finite or the decomposition fails.
ararofdoubleM DampedSolutions(const ararofdoubleM& g, const arofdoubleM& b, int count,
                              double lambdaMax, double lambdaMin);

struct WeightFitDerivatives {
  arofdoubleM ratios;  // U of the weight fit at offset 0
  ararofdoubleM q;     // q[i][j] = d(ln U_j) / d(ln k_i), the weights refitted
};

// Ratios and their analytic derivatives with respect to ln k for an in-line survey
// (offset 0), with dK0/dx = -K1.
WeightFitDerivatives WeightFitJacobian(const arofdoubleM& k, const arofdoubleM& r);

// The count choice: logMisfits[m] is ln F of count firstCount + m; each extra
// wavenumber costs 0.7. The smallest penalised value wins; a tie goes to the smaller
// count, and a value that is not a number never wins (firstCount when none is).
int ChooseWavenumberCount(const arofdoubleM& logMisfits, int firstCount);

// First and last start wavenumber: in-line k_1 = arccos(0.99) / r_max and
// k_s = pi / r_min; off-line k_1 = arccos(0.99) / max(r_max, y_max) and
// k_s = 2 pi / r_min. No fixed bound in 1/m: the start scales with the survey.
struct WavenumberRange {
  double first = 0.0;
  double last = 0.0;
};
WavenumberRange InLineStartRange(const arofdoubleM& r);
WavenumberRange OffLineStartRange(const arofdoubleM& r, const arofdoubleM& y);

// Bounds of the free wavenumbers, fixed from their start values: each may move a
// third of the log distance towards its neighbours; the first down to a tenth, the
// last up to ten times its start (and down against the wavenumber two places below).
struct WavenumberBounds {
  arofdoubleM lower;
  arofdoubleM upper;
};
WavenumberBounds FreeWavenumberBounds(const arofdoubleM& k);

// One trial of the free wavenumbers: k_i = exp(ln k0_i + step_i), each log-step
// clipped to +-10, then held within the bounds.
arofdoubleM FreeWavenumberTrial(const arofdoubleM& k0, const arofdoubleM& step,
                                const WavenumberBounds& bounds);

// Removes every wavenumber whose weight is 1e-20 or less in magnitude, scanning from
// the last to the first and repeating until nothing goes; the last one left stays.
void RemoveNegligibleWavenumbers(arofdoubleM& waves, arofdoubleM& weights);

struct WavenumberSetFit {
  arofdoubleM waves;    // ascending, negligible ones removed
  arofdoubleM weights;  // their weights (offset 0 in-line, per-distance off-line)
  double misfit = 0.0;  // the best F reached
};

// The whole fit for `count` wavenumbers: log-spaced start, a damped Gauss-Newton
// search in the two log-spacing parameters, then in every wavenumber (analytic
// derivatives in-line, central differences off-line), the final weights, and the
// removal of negligible wavenumbers. r must not be empty; y is parallel to r.
WavenumberSetFit FitWavenumberSet(int count, const arofdoubleM& r);
WavenumberSetFit FitWavenumberSetOffLine(int count, const arofdoubleM& r, const arofdoubleM& y);

}  // namespace qv
