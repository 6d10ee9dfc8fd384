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

// The element matrix (row-major 4 x 4) of element `e` at wavenumber k without the
// conductivity: k² M + S + the boundary terms of its outer edges.
void ElementMatrixRealTD(const StateTD& st, const MeshElement& e, double k, double a[16]);
// The same times the Cole-Cole conductivity of the element's cell at omega.
void ElementMatrixTD(const StateTD& st, const MeshElement& e, double k, double omega,
                     complex a[16]);

// True when the first channel is an amplitude or phase channel (frequency-domain data).
bool FrequencyDomainTD(const StateTD& st);

// One frequency pass of the forward solution and the sensitivities.
struct FrequencyPassTD {
  double omega = 0;  // the angular frequency solved
  int index = 0;     // the frequency whose channels it serves
  bool base = true;  // false for the third harmonic of the two-frequency correction
  double weight = 1;
  int amplitude = -1, phase = -1;  // the channels of that frequency (frequency domain)
};
// The passes in order: every frequency (only the first without IP data), then with the
// two-frequency correction of frequency-domain channels every third harmonic.
DynArray<FrequencyPassTD> FrequencyPassesTD(const StateTD& st);

// The wavenumber weight of wavenumber k for a receiver's distance class.
double WavenumberWeightTD(const StateTD& st, int k, int distanceClass);
// The potential of electrode e in the node solution phi.
complex ElectrodePotentialTD(const Electrode& e, const arofcomplexM& phi);
// Clears phi and puts electrode e's source (half its node weights) into it.
void SourceVectorTD(const Electrode& e, arofcomplexM& phi);

// band := the assembled system at omega and wavenumber index k, factorised in place.
// Throws ForwardErrorTD on a zero or non-finite pivot. `frequency` names the system.
void FactorSystemTD(const StateTD& st, double omega, int k, int frequency, ararofcomplexM& band);

// Sizes the receiver fields, CalcWindows and the data-row map of every record, counts
// DCCount and DataRowCount, and sets PadColumns in whole-model mode.
void AllocateForwardArraysTD(StateTD& st);

// The forward solution of the current grids (the mesh must be built). With
// `allocate` the arrays are sized first. `pool` may be null (sequential electrodes).
// Throws ForwardErrorTD.
void ForwardModelTD(StateTD& st, bool allocate, WorkerPool* pool);

}  // namespace qv::engine64::td
