/*
 * Builds one bounded transform and applies it in both directions. Init derives the inner bounds,
 * scale and offset that the forward, inverse and derivative formulas share, so it has to succeed
 * before they are used; the three inner functions must choose the same scale for the same
 * settings.
 */
#include "tdip/param_transform.h"

#include <cmath>

#include "numeric/array_helpers.h"

namespace qv {

double ParamTransform::Inner(double x) const {
  if (!LogFlag) return x;
  if (LinearZone == 0.0) return std::log(x);
  return SignedLog10(x, LinearZone);
}

double ParamTransform::InnerInverse(double y) const {
  if (!LogFlag) return y;
  if (LinearZone == 0.0) return std::exp(y);
  return SignedExp10(y, LinearZone);
}

double ParamTransform::InnerDerivative(double x) const {
  if (!LogFlag) return 1.0;
  if (LinearZone == 0.0) return x;
  // The same as (|x| + a) ln 10: for a = 1 and x = 3 it is 4 x 2.3026 = 9.2104.
  return (std::fabs(x) / LinearZone + 1.0) * LinearZone * kTDLn10;
}

bool ParamTransform::Init(bool logFlag, double linearZone, double lower, double upper) {
  *this = ParamTransform{};
  LogFlag = logFlag;
  LinearZone = linearZone;
  Lower = lower;
  Upper = upper;
  const double L = Inner(lower);
  const double U = Inner(upper);
  // The negated comparisons also refuse NaN. Equal inner bounds are what Usable recognises as a
  // failed setup.
  if (!(lower < upper) || !std::isfinite(L) || !std::isfinite(U) || !(L < U)) {
    InnerLower = InnerUpper = 0.0;
    return false;
  }
  InnerLower = L;
  InnerUpper = U;
  const double q = Squeeze;
  const auto g = [&](double y) { return std::atanh(q * (2.0 * (y - L) / (U - L) - 1.0)); };
  const double y1 = L + (U - L) / 5.0;
  const double y2 = U - (U - L) / 5.0;
  // Makes p equal y at one fifth, the middle and four fifths of the range. For L = 0 and U = 10, g
  // is -0.523 at 2 and 0.523 at 8, so the scale is 6 / 1.046 = 5.74 and the offset 5.
  Scale = (y2 - y1) / (g(y2) - g(y1));
  const double ym = L + (U - L) / 2.0;
  Offset = ym - Scale * g(ym);
  return true;
}

bool ParamTransform::Usable() const {
  return InnerLower < InnerUpper && std::isfinite(Scale) && std::isfinite(Offset);
}

double ParamTransform::Forward(double x) const {
  const double L = InnerLower, U = InnerUpper, q = Squeeze;
  double u = (Inner(x) - L) * 2.0 * q / (U - L) - q;
  // Values at or beyond the ends of artanh's domain (and NaN from ln of a value not
  // above 0) would give an infinite parameter.
  if (!(u > -1.0)) u = -kTDClamp;
  if (u >= 1.0) u = kTDClamp;
  return Scale * std::atanh(u) + Offset;
}

double ParamTransform::Inverse(double p) const {
  const double L = InnerLower, U = InnerUpper, q = Squeeze;
  const double v = std::tanh((p - Offset) / Scale);
  const double y = (v * (U - L) + q * L + q * U) / (2.0 * q);
  return InnerInverse(y);
}

double ParamTransform::Derivative(double x) const {
  const double L = InnerLower, U = InnerUpper, q = Squeeze, s = Scale;
  const double T = Inner(x);
  // Equals (U - L)(1 - u^2) / (2 q s) with the unclamped u of Forward, so at either bound the
  // slope is 0.36 of its value in the middle.
  const double dTdp = (L - U + q * L + q * U - 2.0 * q * T) *
                      (U - L + q * L + q * U - 2.0 * q * T) / (2.0 * q * s * (L - U));
  return InnerDerivative(x) * dTdp;
}

}  // namespace qv
