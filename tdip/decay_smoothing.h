#pragma once

#include <vector>

#include "numeric/chebyshev.h"

// Smoothing of one IP decay curve: a robust, damped least-squares fit of Chebyshev
// polynomials in log time with a curvature penalty. The order is the one with the
// smallest weighted misfit; point weights come from a local noise estimate. No state.
namespace qv {

// Divided difference of order `order` over the points start, start + stride, ...,
// start + order * stride, each level rescaled by its mean spacing; for equal spacing
// the plain n-th difference y_0 - n y_1 + ... . The caller keeps the indexes in range.
double NormalisedDifference(const std::vector<double>& x, const std::vector<double>& y, int start,
                            int stride, int order);

// The second difference for a curvature row: from `start`, the next points whose x is
// strictly larger than the last one taken; 0 with fewer than three such points.
double AscendingSecondDifference(const std::vector<double>& x, const std::vector<double>& y,
                                 int start);

// Noise of every point from differences of orders 2 and 3 at strides 1 to 3; empty
// for fewer than three points.
std::vector<double> EstimatePointNoise(const std::vector<double>& x, const std::vector<double>& y);

struct SmoothFit {
  std::vector<double> values;  // fitted values at the data points
  double misfit = 1e30;
};

// Robust fit of the basis rows (basis[p][l]: data rows 0 .. N-1, then N-2 curvature
// rows) to y at the data rows and 0 at the curvature rows. rowNorms has one entry per row.
SmoothFit RobustSmoothFit(const std::vector<std::vector<double>>& basis,
                          const std::vector<double>& rowNorms, const std::vector<double>& y,
                          const std::vector<double>& sigma, double smoothingWeight);

// The fit of the best order 1 .. K, K = max(4, min(15, N/2)).
SmoothFit SelectSmoothOrder(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& sigma, double smoothingWeight);

// SelectSmoothOrder clamped to 20% of the data range beyond it.
std::vector<double> FitSmoothCurve(const std::vector<double>& x, const std::vector<double>& y,
                                   const std::vector<double>& sigma, double smoothingWeight);

// Replaces every valid sample of `values` (NoValue: missing) by the smooth curve.
// scaleMode 0 fits ln(value), 1 the value; signedLog fits SignedLog10 with zone a. The
// curve stays as it is with fewer than three valid samples, a time <= 0 or two equal
// times, a value not finite, or mode 0 with a value <= 0.
void SmoothDecayCurve(const std::vector<double>& times, std::vector<double>& values, int scaleMode,
                      bool signedLog, double a, double smoothingWeight);

}  // namespace qv
