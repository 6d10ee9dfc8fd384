#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// Apparent resistivities of four-electrode readings over a horizontally layered earth,
// and their derivatives (the 1D inversion is methods/quick1d.h).
//
// The potential of a unit current source on the surface is
//   V(r) = (1 / 2 pi) int_0^inf T(lambda) J0(lambda r) dlambda,
// T the resistivity transform of the layers. The Hankel transform is a digital filter
// on 90 fixed wavenumbers, fitted by least squares to Gaussian test functions whose
// transforms are known; the weights of each distance are computed once per run.
namespace qv {

// A distance of this size or more means the pair has no electrode there.
inline constexpr double VesAbsentDistance = 1e10;
inline constexpr int VesWavenumberCount = 90;

struct VesRecord {
  double AM = VesAbsentDistance;
  double AN = VesAbsentDistance;
  double BM = VesAbsentDistance;
  double BN = VesAbsentDistance;
  std::int32_t AMIndex = -1;
  std::int32_t ANIndex = -1;
  std::int32_t BMIndex = -1;
  std::int32_t BNIndex = -1;
  double GeomFactor = 0.0;
  double ObservedRhoA = NoValue;
  double CalculatedRhoA = NoValue;
  double Weight = 1.0;
};
using vesdata = DynArray<VesRecord>;

// K = 2 pi / (1/AM - 1/AN - 1/BM + 1/BN), absent distances contributing 0. False (and
// K untouched) when a distance is 0 or not a number, or the denominator vanishes
// (a symmetric reading): such a reading cannot enter a sounding.
bool VesGeomFactor(VesRecord& record);

// The pseudo-inverse by ALGLIB's SVD: singular values below 1e-12 of the largest are
// dropped. Empty when A is empty or the decomposition fails.
araroffloatM PseudoInverseAlglib(const araroffloatM& a);

// The 90 filter wavenumbers, 1e-8 .. 1e3 evenly in the logarithm.
const aroffloatM& VesWavenumbers();

// Ensures the filter and the distance indexes of every record; a new distance gets
// its weights once for the whole run.
void PrepareVesFilters(vesdata& records);

// Number of distances whose weights are held (grows, never shrinks).
int VesDistanceCount();

// The layer kernel T(lambda) for n resistivities rho and n - 1 thicknesses h.
double ResistivityTransform(const arofdoubleM& rho, const arofdoubleM& h, double lambda);

// Apparent resistivity of every record (also stored as CalculatedRhoA).
arofdoubleM VesForward(const arofdoubleM& rho, const arofdoubleM& h, vesdata& records);

struct VesDerivatives {
  ararofdoubleM byResistivity;  // n rows, one column per record
  ararofdoubleM byThickness;    // n rows (n - 1 filled), one column per record
};
VesDerivatives VesJacobian(const arofdoubleM& rho, const arofdoubleM& h, vesdata& records);

}  // namespace qv
