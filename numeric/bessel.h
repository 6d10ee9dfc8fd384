#pragma once

namespace qv {

// Modified Bessel functions from the polynomial approximations of Abramowitz and
// Stegun (9.8.1 to 9.8.8): about 1e-7 relative for K0 and K1 and a few 1e-7 for I0
// and I1, which is far below the accuracy the wavenumber transform needs.
double BesselI0(double x);
double BesselI1(double x);
// For x > 0; x <= 0 gives an infinite or NaN result.
double BesselK0(double x);
double BesselK1(double x);
// K1(x) / K0(x) for x > 0, formed without the factors e^-x and 1/sqrt(x), so it stays
// finite where K0 and K1 themselves underflow.
double BesselK1K0Ratio(double x);

}  // namespace qv
