#pragma once

#include <complex>

#include "numeric/arrays.h"

// The TEM code stores complex values as the program's `complex` records and computes
// with std::complex; these convert between the two.
namespace qv::tem {

inline std::complex<double> ToStd(complex c) {
  return {c.re, c.im};
}
inline complex FromStd(std::complex<double> c) {
  return MakeComplex(c.real(), c.imag());
}
inline complex FromStd(std::complex<long double> c) {
  return MakeComplex(static_cast<double>(c.real()), static_cast<double>(c.imag()));
}

// Equal lengths and exactly equal values.
inline bool SameComplexes(const arofcomplexM& a, const arofcomplexM& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 0; i < a.Length(); ++i) {
    if (a[i].re != b[i].re || a[i].im != b[i].im) return false;
  }
  return true;
}

}  // namespace qv::tem
