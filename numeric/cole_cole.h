#pragma once

#include "numeric/complex.h"

namespace qv {

// The Cole-Cole complex resistivity rho0 (1 - m (1 - 1 / (1 + (i omega tau)^c))) at the
// angular frequency omega (rad/s); rho0 itself when omega or tau is 0 (and for m = 0).
complex ColeColeComplexResistivity(double omega, double rho0, double m, double tau, double c);

}  // namespace qv
