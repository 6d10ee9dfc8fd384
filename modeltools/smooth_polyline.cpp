/*
 * Rounds the corners of a polyline while keeping its first and last points; the input is left
 * unchanged.
 */
#include "modeltools/smooth_polyline.h"

#include <array>

namespace qv {

arofcomplexM SmoothPolyline(const arofcomplexM& p) {
  const int n = p.Length();
  if (n <= 2) return p.Clone();
  auto mid = [&p](int i) {
    return complex{(p[i].re + p[i + 1].re) / 2.0, (p[i].im + p[i + 1].im) / 2.0};
  };
  // The weights are (1 - t)² and t² at t = 0, 0.25 and 0.75; t = 1 is left out because the next
  // corner starts at that midpoint.
  constexpr std::array<double, 3> a{1.0, 0.5625, 0.0625};
  constexpr std::array<double, 3> b{0.0, 0.0625, 0.5625};
  arofcomplexM out(3 * n - 3);
  int k = 0;
  out[k++] = p[0];
  for (int j = 0; j + 2 < n; ++j) {
    const complex& q = p[j + 1];
    const complex m0 = mid(j);
    const complex m1 = mid(j + 1);
    for (std::size_t i = 0; i < 3; ++i)
      out[k++] = complex{q.re + a[i] * (m0.re - q.re) + b[i] * (m1.re - q.re),
                         q.im + a[i] * (m0.im - q.im) + b[i] * (m1.im - q.im)};
  }
  out[k++] = mid(n - 2);
  out[k++] = p[n - 1];
  return out;
}

}  // namespace qv
