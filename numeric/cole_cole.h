#pragma once

#include "numeric/complex.h"

namespace qv {

// The Cole-Cole complex resistivity rho0 (1 - m (1 - 1 / (1 + (i omega tau)^c))) at the
// angular frequency omega (rad/s); rho0 itself when omega or tau is 0 (and for m = 0).
complex ColeColeComplexResistivity(double omega, double rho0, double m, double tau, double c);

// The logarithmic scale both full-waveform inversions step on, by parameter kind (0
// resistivity, 1 chargeability as a fraction, 2 time constant, 3 exponent): p = ln x, and
// ln(m + 0.001) for the chargeability, so that a step slows as a cell's m nears 0 (the
// dipole-dipoles, which see the ground beside a chargeable body with negative weight,
// press those cells down) without stopping at it.
double ColeColeLogParam(int kind, double x);
double ColeColeFromLogParam(int kind, double p);
// dx/dp at the physical value x.
double ColeColeLogParamSlope(int kind, double x);

}  // namespace qv
