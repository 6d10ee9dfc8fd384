#pragma once

// The transforms between the physical value x of a parameter cell (resistivity or
// polarizability) and the model variable y the inversion works on.
//
// Without bounds resistivity is inverted as ln x and polarizability on the
// pseudo-logarithmic scale. With "Lim based inv" each parameter goes through a bounded
// transform: x is first taken to an inner scale m(x) (x itself, ln x or the
// pseudo-logarithm), then y = Scale artanh(a) + Offset with a = 2k (m - Lower) /
// (Upper - Lower) - k. The constants make y = m at 20 %, 50 % and 80 % of the range,
// with slope 1 between the 20 % and 80 % points; any finite y maps back strictly inside
// (Lower - w, Upper + w), w = d (1/(2k) - 1/2) on the inner scale.
namespace qv {

// The squeeze k of every bounded transform, and the bound of |a| in Forward.
inline constexpr double kTransformSqueeze = 0.85;
inline constexpr double kTransformClamp = 0.999999;

struct BoundedTransform {
  bool UseLog = false;  // the inner scale is ln x (LinLog 0) or PseudoLog(LinLog, x)
  double Scale = 1.0;   // slope of the outer map
  double Upper = 0.0;   // upper limit on the inner scale
  double Lower = 0.0;   // lower limit on the inner scale
  double Squeeze = kTransformSqueeze;
  double LinLog = 0.0;  // pseudo-log coefficient; 0 selects the natural logarithm
  double Offset = 0.0;  // offset of the outer map

  // Sets the record for physical limits lower .. upper. Limits that cannot define a
  // transform (equal, or not above 0 on the ln scale) leave it unusable (Usable()).
  void Init(bool useLog, double lower, double upper, double c);
  // The inner scale m(x).
  double Inner(double x) const;
  // y from x; a is clamped to +-kTransformClamp, so values beyond the limits map too.
  double Forward(double x) const;
  // x from y.
  double Inverse(double y) const;
  // dx/dy at the physical value x (not clamped).
  double Derivative(double x) const;
  // The inner limits and the constants are finite and the limits differ.
  bool Usable() const;
};

// The regime of the whole process's transforms: set by the inversion driver once at the
// start of each run (ResForwardInvers::ConfigureTransforms) before any worker reads
// them; kept until the next run.
struct ParameterTransforms {
  bool BoundedInversion = false;  // "Lim based inv"
  BoundedTransform ResistivityTransform;
  BoundedTransform PolarizabilityTransform;
};

}  // namespace qv
