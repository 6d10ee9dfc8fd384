#pragma once

#include <string>

#include "engine/tem/tem_records.h"
#include "engine/tem/tem_tables.h"
#include "numeric/arrays.h"

// The electromagnetic response of a horizontally layered earth for one sounding
// configuration, at every angular frequency of TEMTables::TEMFrequencies, accumulated
// into the items' channels: time channels through the per-channel frequency weights, or
// in frequency-domain mode the channel whose period matches the frequency.
//
// The earth enters through two plane-wave surface values per wavenumber λ, the
// transverse-electric Y_1 and the transverse-magnetic Z_1, built by an upward recursion
// through the layers (quasi-static: no displacement currents, e^{iωt}). Dipole fields
// are Hankel transforms of kernels built from them on the shared weight rows of every
// distance; finite sources and receivers are integrated over their Gauss points.
// Responses are per unit source current (per unit moment for point sources). In the
// time domain magnetic receivers give B (times MU0) or dB/dt (times -MU0); a step
// switch-off of unit current is the impulse (0, +1).
namespace qv::tem {

inline constexpr double MU0 = 1.2566370614359173e-6;  // 4π 10^-7 H/m

class TEMPool;

// The recursion's results for one wavenumber, and with derivatives those with respect
// to every layer resistivity (N) and thickness (N - 1).
struct TEMSurfaceResult {
  complex Y{0, 0};
  complex Z{0, 0};
  arofcomplexM dYdRho, dYdH, dZdRho, dZdH;
};

// u_j = √(λ² + K_j), K_j = iωμ0/ρ_j (principal root), for complex resistivity rho.
complex TEMLayerWavenumber(complex rho, double lambda, double omega);

// The layer recursion at one wavenumber. rho: N complex resistivities (the last the
// half-space), h: N - 1 thicknesses. Without the TM flag Z keeps ρ_N u_N. The result's
// derivative arrays are sized and filled only when derivatives are asked for.
void TEMSurfaceValues(bool derivatives, const arofcomplexM& rho, const arofdoubleM& h, bool tm,
                      double lambda, double omega, TEMSurfaceResult& out);

// The index of the first entry within 1e-8 of value, -1 when none.
int FindPeriodIndex(const arofdoubleM& list, double value);

// Prepares the configuration once (geometry, then waveforms of items whose channel
// list changed). Returns an empty text on success, else the reason naming the station.
std::string TEMPrepare(TEMTables& tables, multireceiver& config, bool timeDomain,
                       const std::string& stationName);

// Runs the whole calculation of a configuration for a layered model: every item's
// Response, and with derivatives DerivRhoTable, DerivThickTable, StaticDerivRho and
// StaticDerivThick. pool: nullptr or a pool of one worker computes on this thread.
// Returns an empty text on success, else the reason (naming the station); then no
// response is written. Pairs of source and receiver kinds for which no field is defined
// (current element to loop or vertical point, second dipole kind to electric receivers)
// stay 0; `notes` then tells once which receiver.
struct TEMRunResult {
  std::string error;
  std::string notes;
  bool Ok() const { return error.empty(); }
};
TEMRunResult TEMFrequencyLoop(TEMTables& tables, multireceiver& config, bool derivatives,
                              const arofdoubleM& resistivities, const arofdoubleM& thicknesses,
                              bool timeDomain, const std::string& stationName,
                              TEMPool* pool = nullptr);

}  // namespace qv::tem
