/*
 * Runs the engine's band systems through the general band solver, with the same Blocks4 summation
 * order for factorising and solving.
 */
#include "engines64/band_ldlt.h"

#include <algorithm>
#include <cassert>

namespace qv::engine64 {

BandFactorResult LDLTFactorize(const ararofdoubleM& a, ararofdoubleM& f) {
  BandFactorOptions options;
  options.zeroPivot = 0.0;
  options.dot = BandDotOrder::Blocks4;
  return FactorBand(a, f, options);
}

void LDLTSolve(const ararofdoubleM& f, arofdoubleM& b, arofdoubleM& x) {
  const int n = f.Length();
  assert(b.Length() >= n && x.Length() >= n);
  std::copy_n(b.data(), n, x.data());
  SolveBandInPlace(f, x.data(), BandDotOrder::Blocks4);
  // The solve has worked on the copy in x; b and x must not share storage, or this would erase the
  // solution.
  std::fill_n(b.data(), n, 0.0);
}

void LDLTSolveInPlace(const ararofdoubleM& f, arofdoubleM& b) {
  assert(b.Length() >= f.Length());
  SolveBandInPlace(f, b.data(), BandDotOrder::Blocks4);
}

}  // namespace qv::engine64
