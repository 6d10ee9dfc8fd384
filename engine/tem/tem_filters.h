#pragma once

#include "numeric/arrays.h"

// Linear filters of the 1D TEM calculation: Hankel filters that turn a kernel sampled at
// a set of wavenumbers into its J0 or J1 transform at a list of distances, and
// frequency-to-time filters that give the cosine or sine transform of a spectrum at one
// time. Both are least-squares fits on test functions with closed-form transforms,
// computed in extended precision; the least-squares inverse is kept so that the next
// design on the same abscissae costs one product.
namespace qv::tem {

// The least-squares inverse of one test matrix, with what it was built from. A design on
// other abscissae, another k or another threshold builds a new one.
struct FilterInverseCache {
  arofdoubleM abscissae;
  int k = 0;
  long double threshold = 0.0L;
  araroffloatM inverse;  // k x n

  bool Holds(const arofdoubleM& x, int columns, long double limit) const;
  void Clear() { *this = FilterInverseCache{}; }
};

struct TEMFilterCaches {
  FilterInverseCache HankelInverseCache0;
  FilterInverseCache HankelInverseCache1;
  FilterInverseCache TimeInverseCacheSine;
  FilterInverseCache TimeInverseCacheCosine;
  // The angular frequencies of the time filters: fixed by the first design for the run.
  arofdoubleM TimeFilterAbscissae;

  // The data preparation empties the four inverses; the abscissae stay.
  void EmptyInverses();
};

// The test functions of the two Hankel kinds, of u = numerator / denominator (a sample
// wavenumber over the width c of the test function): u exp(-u²) and u² exp(1 - u²).
long double HankelKernel0(long double denominator, long double numerator);
long double HankelKernel1(long double denominator, long double numerator);
// Their closed-form J0 and J1 transforms at the distance r:
// (c / 2) exp(-(c r / 2)²) and r (c / 2)² exp(1 - (c r / 2)²).
long double HankelTransform0(long double r, long double c);
long double HankelTransform1(long double r, long double c);

// W (one row per distance, one column per abscissa) such that the integral over λ of
// f(λ) J_kind(λ r_i) is Σ_j f(x_j) W[i][j], fitted on the first k test functions of
// widths x_j. The threshold of the least-squares inverse: 1e-10 for kind 0 with
// time-domain data, else 1e-12. False (W empty) for a kind other than 0 or 1, no
// abscissae, k outside 1 .. n, or an abscissa that is not positive and finite.
bool DesignHankelFilter(TEMFilterCaches& caches, int kind, const arofdoubleM& x,
                        const arofdoubleM& r, ararofdoubleM& W, int k, bool timeDomain);
// The same on n abscissae x_i = xLow (xHigh / xLow)^(i / (n - 1)), written to abscissae.
bool DesignHankelFilterLog(TEMFilterCaches& caches, int kind, int n, int k, ararofdoubleM& W,
                           arofdoubleM& abscissae, const arofdoubleM& distances, double xHigh,
                           double xLow, bool timeDomain);

// n weights w such that Σ w_i Im F(ω_i) is the step response at the time t: applied to
// F sampled at the abscissae they give (2/π) times its sine transform, or -(2/π) times
// its cosine transform, fitted on the first k Gaussian test functions. False (w empty)
// for bad arguments as above or a time that is not positive and finite.
bool TimeFilterAt(TEMFilterCaches& caches, const arofdoubleM& omega, int k, bool sine,
                  arofdoubleM& w, double t);
// TimeFilterAt on the run's abscissae: the first call fills them with n log-spaced
// values from ωLow to ωHigh; every call hands them back in abscissae.
bool TimeFilterAtLog(TEMFilterCaches& caches, int n, int k, arofdoubleM& abscissae, arofdoubleM& w,
                     bool sine, double t, double omegaHigh, double omegaLow);

// n values from low to high evenly spaced in the logarithm, both included; empty for
// n < 2 or limits that are not positive and finite.
arofdoubleM LogSpaced(int n, double low, double high);

}  // namespace qv::tem
