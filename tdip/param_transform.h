#pragma once

// The bounded transforms ("Lim based inv") between a physical Cole-Cole parameter x and
// the model-vector entry p the time-domain inversion works on. Parameter kinds: 0
// resistivity, 1 chargeability (a fraction), 2 time constant, 3 exponent. (Without "Lim
// based inv" the inversion steps on the logarithmic scale of numeric/cole_cole.h.)
//
// x goes to an inner scale y = T(x) (ln x, the signed logarithm with linear zone a, or
// x itself), then
//   u = (y - L) 2q / (U - L) - q,  p = s artanh(u) + o,
// with L, U the inner bounds and the squeeze q = 0.8. s and o make p run at the pace of
// y between the points at one fifth and four fifths of the range. A u at or beyond +-1
// becomes +-0.9999, so any x maps to a finite p; any p maps back to an inner value
// strictly inside (L - (U - L)/8, U + (U - L)/8), so the physical bounds are enforced
// apart from the transform (TDParamBounds).
namespace qv {

inline constexpr int kColeColeKinds = 4;
inline constexpr double kTDSqueeze = 0.8;
inline constexpr double kTDClamp = 0.9999;
// ln 10 as the time-domain transforms have always written it; the engine side uses the
// same figure, so it stays.
inline constexpr double kTDLn10 = 2.3026;

struct ParamTransform {
  bool LogFlag = false;
  double LinearZone = 0.0;  // a of the signed logarithm; 0 selects ln
  double Scale = 1.0;       // s
  double Offset = 0.0;      // o
  double Lower = 0.0;       // physical bounds
  double Upper = 0.0;
  double InnerLower = 0.0;  // L = T(Lower)
  double InnerUpper = 0.0;  // U = T(Upper)
  double Squeeze = kTDSqueeze;

  // Sets the record for the physical range lower .. upper. False (and the record left
  // unusable) when the range defines no transform: lower not below upper, or an inner
  // bound that is not finite (ln of a bound that is not above 0).
  bool Init(bool logFlag, double linearZone, double lower, double upper);
  bool Usable() const;

  double Inner(double x) const;            // T(x)
  double InnerInverse(double y) const;     // T^-1(y)
  double InnerDerivative(double x) const;  // dx/dT at x

  double Forward(double x) const;     // p from x (clamped)
  double Inverse(double p) const;     // x from p
  double Derivative(double x) const;  // dx/dp at x (not clamped)
};

}  // namespace qv
