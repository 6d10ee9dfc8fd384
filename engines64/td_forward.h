#pragma once

#include <stdexcept>

#include "engines64/td_state.h"
#include "numeric/complex.h"

namespace qv {
class WorkerPool;
}

// The forward solution of the time-domain engine: complex 2.5D finite elements with a
// Cole-Cole conductivity per cell, per frequency and wavenumber one band factorisation
// for all current electrodes, and from the receiver potentials the calculated DC values,
// time windows (a weighted sum of the imaginary parts) or amplitude and phase channels.
namespace qv::engine64::td {

// A forward solution that cannot give a trustworthy result: a zero or non-finite pivot
// of the system, or a calculated value that is not finite. The text says where.
class ForwardErrorTD : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The Cole-Cole conductivity 1 / rho* of one cell at omega; 1 when |rho*|² is 0.
complex CellConductivityTD(double omega, double rho0, double m, double tau, double c);

// The complex element matrix (row-major 4 x 4) of element `e` at wavenumber k and
// angular frequency omega: (k² M + S + boundary terms) times the cell conductivity.
void ElementMatrixTD(const StateTD& st, const MeshElement& e, double k, double omega,
                     complex a[16]);

// Sizes the receiver fields, CalcWindows and the data-row map of every record, counts
// DCCount and DataRowCount, and sets PadColumns in whole-model mode.
void AllocateForwardArraysTD(StateTD& st);

// The forward solution of the current grids (the mesh must be built). With
// `allocate` the arrays are sized first. `pool` may be null (sequential electrodes).
// Throws ForwardErrorTD.
void ForwardModelTD(StateTD& st, bool allocate, WorkerPool* pool);

}  // namespace qv::engine64::td
