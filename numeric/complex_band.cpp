/*
 * Factors and solves symmetric banded complex systems. FactorBandLDLT overwrites the matrix row by
 * row using the finished rows above, and SolveBandLDLT then runs forward substitution, pivot
 * scaling and back substitution over that storage, so it needs a factorisation that ended Ok.
 */
#include "numeric/complex_band.h"

#include <algorithm>
#include <cmath>

namespace qv {

void ComplexAccumulate(complex& a, complex b) {
  a.re += b.re;
  a.im += b.im;
}

void CMulAdd(complex& a, complex b, complex c) {
  a.re += b.re * c.re - b.im * c.im;
  a.im += b.re * c.im + b.im * c.re;
}

void CMulSub(complex& a, complex b, complex c) {
  a.re -= b.re * c.re - b.im * c.im;
  a.im -= b.re * c.im + b.im * c.re;
}

void CMulSubRun(complex* a, const complex* b, int n) {
  const complex c = a[n];
  for (int k = 0; k < n; ++k) CMulSub(a[k], b[k], c);
}

complex CDotRun(const complex* a, const complex* b, int n) {
  complex p{0.0, 0.0};
  complex q{0.0, 0.0};
  for (int k = 0; k < n; ++k) {
    p.re += b[k].re * a[k].re;
    p.im += b[k].re * a[k].im;
    q.re += b[k].im * a[k].re;
    q.im += b[k].im * a[k].im;
  }
  return complex{p.re - q.im, p.im + q.re};
}

void SetComplexMatrixSize(ararofcomplexM& a, int rows, int columns) {
  a.SetLength(rows);
  for (arofcomplexM& row : a) row.SetLength(columns);
}

void SetComplexVectorSize(arofcomplexM& a, int n) {
  a.SetLength(n);
}

int ComplexBandHalfWidth(const ararofcomplexM& band) {
  // Only the first row is measured, so the rows must all have the same length.
  return band.IsEmpty() ? 0 : std::max(0, band[0].Length() - 1);
}

namespace {

bool FinitePivot(complex d) {
  return std::isfinite(d.re) && std::isfinite(d.im) && (d.re != 0.0 || d.im != 0.0);
}

}  // namespace

ComplexBandFactorResult FactorBandLDLT(ararofcomplexM& band) {
  const int n = band.Length();
  const int h = ComplexBandHalfWidth(band);
  for (int i = 0; i < n; ++i) {
    complex* row = band[i].data();
    const int lo = std::max(0, i - h);
    // Row i still holds the unscaled values; rows k < i hold their final multipliers.
    for (int k = lo + 1; k < i; ++k) {
      const complex* rowK = band[k].data();
      // Both runs start at column lo and stop before column k. With h = 2 and i = 5, lo is 3, and
      // k = 4 subtracts row 5's column 3 times row 4's multiplier for column 3.
      const complex s = CDotRun(row + (h - (i - lo)), rowK + (h - (k - lo)), k - lo);
      row[h - (i - k)].re -= s.re;
      row[h - (i - k)].im -= s.im;
    }
    complex d = row[h];
    for (int j = i - 1; j >= lo; --j) {
      // x keeps the unscaled value, since the pivot loses x times the multiplier, not the
      // multiplier squared.
      const complex x = row[h - (i - j)];
      row[h - (i - j)] = ComplexMul(x, band[j][h]);
      CMulSub(d, x, row[h - (i - j)]);
    }
    if (!FinitePivot(d)) return {i};
    row[h] = RealDivComplex(1.0, d);
    // A finite pivot can still have an unusable reciprocal: for (1e200, 0) the inverse square
    // underflows to 0 and so does the result.
    if (!FinitePivot(row[h])) return {i};
  }
  return {};
}

void SolveBandLDLT(const ararofcomplexM& factor, const arofcomplexM& b, arofcomplexM& x) {
  const int n = factor.Length();
  const int h = ComplexBandHalfWidth(factor);
  if (!x.SharesWith(b)) {
    if (x.Length() < n) x.SetLength(n);
    for (int i = 0; i < n; ++i) x[i] = b[i];
  }
  complex* v = x.data();
  for (int i = 1; i < n; ++i) {
    const int lo = std::max(0, i - h);
    const complex s = CDotRun(factor[i].data() + (h - (i - lo)), v + lo, i - lo);
    v[i].re -= s.re;
    v[i].im -= s.im;
  }
  for (int i = 0; i < n; ++i) v[i] = ComplexMul(v[i], factor[i][h]);
  // Row j of L is column j of its transpose: once v[j] is final, its share is taken from the h
  // entries before it. CMulSubRun reads v[j] as the entry just past its run.
  for (int j = n - 1; j >= h; --j) {
    if (h > 0) CMulSubRun(v + (j - h), factor[j].data(), h);
  }
  // The first rows have fewer than h columns to their left, so the padding is skipped: h = 3 and j
  // = 1 start at entry 2 and run for 1.
  for (int j = std::min(h, n) - 1; j >= 1; --j) {
    CMulSubRun(v, factor[j].data() + (h - j), j);
  }
}

}  // namespace qv
