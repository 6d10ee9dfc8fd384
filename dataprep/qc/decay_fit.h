#pragma once

#include <utility>
#include <vector>

// The leave-one-out polynomial smoothing of one decay curve (values over window times or
// frequencies), used by the multi-channel plot and the time-domain module.

namespace qv::decay {

using Curve = std::vector<std::pair<double, double>>;  // (abscissa > 0, value)

// Fits f-coefficient polynomials in ln t (f = 3 .. max(3, min(maxOrder, n - 3))), each to
// the curve without one point, and averages all their values at every point; with
// signedLog the fit runs on the signed logarithmic scale. Values beyond a bound (NoValue:
// none) are pulled to it. A curve with an abscissa <= 0 (no logarithm) or of fewer than
// 2 points comes back unchanged.
Curve FitDecayCurve(const Curve& curve, bool signedLog, int maxOrder, double maximum,
                    double minimum);

// The robust damped least-squares fit of f coefficients (starting from 0) to (x, y);
// points whose back-transformed value lies outside the bounds start down-weighted. `back`
// turns a fitted y into the data scale. Returns the coefficients, lowest power first.
std::vector<double> FitPolynomialRobust(const std::vector<double>& x, const std::vector<double>& y,
                                        int f, double maximum, double minimum,
                                        double (*back)(double, double), double scale);

// Sum of c_p x^p at every x.
std::vector<double> PolyValues(const std::vector<double>& c, const std::vector<double>& x);

}  // namespace qv::decay
