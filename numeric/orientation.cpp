#include "numeric/orientation.h"

#include <cmath>
#include <limits>

namespace qv {

namespace {

// s + e == a + b exactly, |e| below half an ulp of s.
inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bv = s - a;
  const double av = s - bv;
  e = (a - av) + (b - bv);
}

// p + e == a * b exactly (a fused multiply-add gives the rounding error).
inline void TwoProduct(double a, double b, double& p, double& e) {
  p = a * b;
  e = std::fma(a, b, -p);
}

// Adds b to the non-overlapping expansion h[0..n) (smallest component first) and returns
// the new length: components stay non-overlapping, so the sign of the sum is the sign of
// the largest non-zero component.
int GrowExpansion(double* h, int n, double b) {
  double q = b;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    double s, e;
    TwoSum(q, h[i], s, e);
    if (e != 0.0) h[m++] = e;
    q = s;
  }
  h[m++] = q;
  return m;
}

int Sign(double v) {
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

}  // namespace

int OrientationSign(double ax, double az, double bx, double bz, double px, double pz) {
  const double left = (bx - ax) * (pz - az);
  const double right = (bz - az) * (px - ax);
  const double det = left - right;
  // Error bound of the plain evaluation (three roundings of the differences, two
  // products and the subtraction), with a margin.
  constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
  const double bound = (3.0 + 16.0 * eps) * eps * (std::abs(left) + std::abs(right));
  if (det > bound || -det > bound) return Sign(det);
  // Exact: the determinant expands into six products of the input coordinates,
  //   bx*pz - bx*az - ax*pz + ax*az - bz*px + bz*ax + az*px - az*ax
  // where ax*az cancels; each product is split exactly and summed as an expansion.
  const double terms[6][2] = {{bx, pz}, {-bx, az}, {-ax, pz}, {-bz, px}, {bz, ax}, {az, px}};
  double h[13];
  int n = 0;
  for (const auto& t : terms) {
    double p, e;
    TwoProduct(t[0], t[1], p, e);
    n = GrowExpansion(h, n, e);
    n = GrowExpansion(h, n, p);
  }
  for (int i = n - 1; i >= 0; --i)
    if (h[i] != 0.0) return Sign(h[i]);
  return 0;
}

}  // namespace qv
