#pragma once

#include <complex>
#include <string>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// Removal of the inductive (EM) coupling between the current wire A-B and the
// potential wire M-N from resistances measured at a working frequency of 100 Hz and
// more. For each electrode configuration the mutual impedance over a homogeneous
// half-space is tabulated against the half-space resistivity; a measured resistance
// is mapped to the resistivity with that impedance magnitude and replaced by the
// impedance of that half-space at 0.001 Hz, keeping its sign.
namespace qv {

inline constexpr int EMRhoCount = 200;
inline constexpr double EMZeroFrequency = 0.001;

// 200 resistivities, evenly in the logarithm from 0.001 to 1e6 ohm m.
arofdoubleM EMRhoList();

struct EMPoint {
  double x = 0.0;
  double y = 0.0;
};

// One electrode configuration: x relative to the x of A, y across the line.
struct unpol {
  EMPoint a, b, m, n;
  arofdoubleM LogZ;  // ln |Z| for every resistivity of the list
};

struct EMCouplingState {
  double EMWorkFrequency = 100.0;
  arofdoubleM EMRhoList;
  DynArray<unpol> EMCouplingTable;
};

// The answer to "Input working frequency": a text that is not a number gives
// NoValue, which (like a frequency <= 0) changes no data.
double ParseWorkingFrequency(const std::string& text);

// True when the frequency can be used: finite, above 0 and not the no-value mark.
bool UsableWorkFrequency(double f);

// Field of the current wire (length L, centred at the origin along x) at the surface
// point (x, y), y != 0: F1 along the wire (complex), F2 the across-line term.
void WireFieldHalfSpace(double x, double y, double sigma, double f, double wireLength,
                        std::complex<double>& f1, double& f2);

// Mutual impedance of the wires A-B and M-N over a half-space of conductivity sigma
// at frequency f, by six-point Gauss-Legendre quadrature along M-N. A wire of zero
// length gives 0.
std::complex<double> EMMutualImpedance(const EMPoint& a, const EMPoint& b, const EMPoint& m,
                                       const EMPoint& n, double sigma, double f);

// Builds the resistivity list and one table entry per distinct configuration of the
// four-electrode receivers of the data set (nothing when the frequency is unusable).
void ComputeEMCoupling(EMCouplingState& state, const Asource& sources, const elecarray& electrodes);

// Converts the measured resistance of every four-electrode receiver found in the table
// to zero frequency; its apparent resistivity becomes NoValue until recomputed.
// Returns the number of receivers converted.
//
// A reading is explained only by a half-space on the galvanic branch of its table: from
// the highest resistivity down, as long as |Z| still follows the resistivity at least
// half as strongly as at zero frequency (d ln|Z| / d ln rho >= 1/2, where the galvanic
// part is at least the inductive one). Below it the curve flattens into the coupling of
// good conductors, where a reading maps to milliohm-metre ground and its smallest error
// to any resistivity at all. A reading of a tabulated configuration outside that branch
// is left as it is and counted in `unexplained`.
int RemoveEMCoupling(const EMCouplingState& state, Asource& sources, const elecarray& electrodes,
                     int* unexplained = nullptr);

// The first table index of the galvanic branch of LogZ (see RemoveEMCoupling): the
// intervals from it to the end all rise by at least half the rise of ln rho.
int GalvanicBranchStart(const arofdoubleM& logZ, const arofdoubleM& rho);

}  // namespace qv
