#pragma once

#include <array>

#include "engines64/td_state.h"
#include "numeric/complex.h"

// The sensitivity matrix of the time-domain inversion by the adjoint method: per
// frequency and wavenumber one solve per electrode, per cell the derivative of every
// receiver's potential by the cell's complex conductivity, times the Cole-Cole
// derivatives of that conductivity, turned into the derivative of each data row (DC,
// window, amplitude or phase) and taken into the transformed spaces.
namespace qv::engine64::td {

// d sigma / d rho0, dm, dtau, dc of sigma = 1 / rho* at omega. With omega tau = 0 the
// chargeability, time-constant and exponent derivatives are 0.
std::array<complex, kKindCount> ColeColeDerivativesTD(double omega, double rho0, double m,
                                                      double tau, double c);

// Every cell's mesh elements, and the kind blocks (KindOffset, UnknownCount, CurrentKind).
void BuildParamElementsTD(StateTD& st);
void BuildKindBlocksTD(StateTD& st);

// SensitivityMatrix of the current grids, one "[[step]" per frequency and wavenumber on
// st.Out. Returns false when the stop request ended it (StopFlag is then set and the
// matrix incomplete). Needs the forward solution of the same grids. Throws
// ForwardErrorTD on a singular system.
bool CalcSensitivityTD(StateTD& st);

}  // namespace qv::engine64::td
