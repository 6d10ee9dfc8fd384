#pragma once

#include <cstdint>

#include "numeric/arrays.h"

namespace qv {

// One sample of a curve: abscissa first.
struct XYPair {
  double x = 0.0;
  double y = 0.0;
};

// A sampled curve, sorted by x ascending for the interpolators below.
using arofXYPairM = DynArray<XYPair>;

// ---- Piecewise-linear interpolation ----------------------------------------------

// The line through (x1, y1) and (x2, y2) at x; y1 when x1 == x2.
double LinInterp(double x, double x1, double x2, double y1, double y2);

// Piecewise-linear y at x, held at the end values outside the range; 0 for no pairs.
double InterpolatePairs(const arofXYPairM& pairs, double x);
// The same on pairs held as complex numbers, x in re and y in im (the topography and
// profile lists of the data files are kept so).
double InterpolatePairs(const arofcomplexM& pairs, double x);

// As InterpolatePairs inside the range; outside it the first or last segment is
// extended. One pair gives its y, no pairs give 0.
double ExtrapolatePairs(const arofXYPairM& pairs, double x);

// InterpolatePairs on separate arrays (y at least as long as x); 0 for an empty x.
double InterpolateXY(const arofdoubleM& x, const arofdoubleM& y, double u);

// InterpolateXY at every element of `values`. The search carries on from the interval
// reached for the previous value, so the values should ascend; a value below its
// predecessor is taken on the interval reached so far (extrapolated on it).
arofdoubleM InterpolateXYArray(const arofdoubleM& values, const arofdoubleM& x,
                               const arofdoubleM& y);

// ---- Cubic interpolating spline ---------------------------------------------------
//
// On interval k (x[k] <= u <= x[k+1]) the spline is
//   y[k] + b[k] t + c[k] t^2 + d[k] t^3,  t = u - x[k].
// The end conditions match the third derivatives of the cubics through the first and
// the last four points, so a cubic polynomial is reproduced exactly.

// Fills b, c and d (each made a fresh array of the length n of x) for the n points.
void CubicSplineCoefficients(const arofdoubleM& x, const arofdoubleM& y, arofdoubleM& b,
                             arofdoubleM& c, arofdoubleM& d);

// The spline at u; the end values outside [x[0], x[n-1]] (no extrapolation), the node
// value exactly at a node, 0 for no points.
double CubicSplineEvaluate(const arofdoubleM& x, const arofdoubleM& y, const arofdoubleM& b,
                           const arofdoubleM& c, const arofdoubleM& d, double u);

// Builds the coefficients and evaluates at u (the coefficients are not kept).
double CubicSplineInterpolate(const arofdoubleM& x, const arofdoubleM& y, double u);

// ---- Akima spline -------------------------------------------------------------------
//
// The table of an Akima spline through n nodes has length 5n - 1:
//   [0] 5n - 1, [1] 3 (piecewise cubic), [2] n, [3 .. n+2] sorted node abscissas,
//   then per interval i = 0 .. n-2 the coefficients a, b, c, e at n + 3 + 4i:
//   a + b t + c t^2 + e t^3 with t = u - x[i].

// The derivative at t of the parabola through (x0, f0), (x1, f1), (x2, f2).
double ThreePointDerivative(double t, double x0, double f0, double x1, double f1, double x2,
                            double f2);

// The table of the Hermite cubics through the first n points with node derivatives d.
// Copies of x, y and d are sorted together by x first; the arguments are not changed.
arofdoubleM BuildHermiteTable(const arofdoubleM& x, const arofdoubleM& y, const arofdoubleM& d,
                              int n);

// The Akima spline table through the first n points of x and y, in any order of x
// (the arguments are not changed). Throws std::invalid_argument
// "BuildAkimaSpline: N<5!" for n < 5: the calling operation is abandoned.
arofdoubleM BuildAkimaSpline(const arofdoubleM& x, const arofdoubleM& y, int n);

// Value and first derivative of an Akima table at u; the end cubics are extended
// outside the nodes. A malformed table (not from BuildAkimaSpline) gives NaN.
double AkimaSplineValue(const arofdoubleM& table, double u);
double AkimaSplineDerivative(const arofdoubleM& table, double u);

// ---- Smoothing ------------------------------------------------------------------------

// Three-point weighted mean with centre weight w (ends: two-point mean with weight w).
// An array of at most 3 elements is returned itself (shared, not copied).
arofdoubleM SmoothThreePoint(const arofdoubleM& values, int w);

// ---- Colour scales ----------------------------------------------------------------------

// A colour table of n + 1 entries spread over the m + 1 key colours (colours are
// 0x00BBGGRR: red in the lowest byte). With m >= n the first n + 1 keys are copied.
arofintM InterpolateColors(int n, const arofintM& keys, int m);

// The inner boundaries of `count` equal bands between lo and hi (logarithmically
// spaced when `logarithmic`), thinned to every step-th so that labels of labelSize fit
// twice into `size`, and centred. No levels for count < 1.
arofdoubleM BuildScaleLevels(int size, int count, int labelSize, double lo, double hi,
                             bool logarithmic);

}  // namespace qv
