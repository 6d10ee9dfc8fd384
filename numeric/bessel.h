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

// K0 and K1/K0 from the same approximations, evaluated in double precision: they differ
// from the forms above by rounding alone (a few 1e-16 relative, far below the
// approximations' own 1e-7) and cost a small part of them. For the loops over every
// mesh node of every source and wavenumber.
double BesselK0Fast(double x);
double BesselK1K0RatioFast(double x);
// x[i] := K0(x[i]) for i < count, two at a time where the processor allows (the same
// approximation, exponential and logarithm by their own series; within a few 1e-16 of
// BesselK0Fast). Arguments above 700, where K0 is below 1e-305, may give 0.
void BesselK0FastArray(double* x, int count);

}  // namespace qv
