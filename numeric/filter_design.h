#pragma once

#include "numeric/arrays.h"

// Linear filters that turn a spectrum sampled at a set of angular frequencies into its
// cosine or sine transform at a set of times. The weights are fitted by least squares to
// a family of Gaussian test functions whose transforms are known in closed form; all the
// work is done in extended precision (the test values span many decades) and only the
// filter is returned in double.
namespace qv {

// The most test functions (columns) a design takes.
inline constexpr int MaxFilterDesignColumns = 302;

// exp(-a² λ²), times λ for the sine kind.
long double GaussTestKernel(bool sine, long double a, long double lambda);
// The closed-form transform of that test function at t: cosine kind
// √π / (2a) exp(-t² / (4a²)), sine kind √π t / (4a³) exp(-t² / (4a²)).
long double GaussTestTransform(bool sine, long double a, long double t);

// The least-squares inverse V diag(w⁺) Uᵀ of the m x n matrix a (m >= n) from its
// singular value decomposition; w⁺ = 1 / w for every singular value w of at least
// threshold x the largest, 0 for the others. a is not changed.
araroffloatM PseudoInverseExtended(const araroffloatM& a, long double threshold);

// The filter W (one row per time, one column per abscissa) fitted on the first k
// Gaussian test functions of widths a_j = λ_j: applied to a spectrum sampled at the
// abscissae it gives (2/π) times its sine transform, or -(2/π) times its cosine transform.
// Empty when k is not within 1 .. the number of abscissae, or that number exceeds
// MaxFilterDesignColumns.
ararofdoubleM DesignTransformFilter(const arofdoubleM& lambda, const arofdoubleM& times, int k,
                                    bool sine);

struct LogFilterDesign {
  ararofdoubleM filter;   // one row per time
  arofdoubleM abscissae;  // n values evenly spaced in the logarithm, both limits included
  bool Ok() const { return !abscissae.IsEmpty(); }
};

// DesignTransformFilter on n abscissae λ_i = low (high / low)^(i / (n - 1)). Refused
// (empty) when n < 2, n > MaxFilterDesignColumns, k not within 1 .. n, or the limits are
// not positive and finite.
LogFilterDesign DesignLogFilter(int n, int k, const arofdoubleM& times, bool sine, double low,
                                double high);

}  // namespace qv
