#pragma once

#include "numeric/complex.h"

// The sensitivity of a four-electrode record in a homogeneous half-space, as the data
// editor draws it over the model section: a closed-form 2D kernel (the product of the
// two point-source fields integrated along strike) from complete elliptic integrals.
// Points are (x, z) in re, im, z down, the surface at z = 0; an absent electrode (pole
// arrays) has x equal to the no-value mark.

namespace qv {

// Complete elliptic integrals of the first (K) and second (E) kind of modulus k, by
// the arithmetic-geometric mean run until its two means agree within `tolerance` (at
// most 100 steps). k = 1 gives K = 1e40 and E = 1.
void EllipticIntegralsKE(double& K, double& E, double k, double tolerance);

// The kernel of the electrode pair P, Q at the point (x, z): the strike integral of
// the scalar product of the two unit point-source fields of a half-space, the integral
// over all y of (r_P . r_Q) / (4 pi^2 |r_P|^3 |r_Q|^3). The no-value mark where the
// point coincides with an electrode.
double SensitivityKernel2D(complex p, complex q, double x, double z);

// The sensitivity of the record (potential electrodes M, N, current electrodes A, B)
// at (x, z): T(M, A) - T(N, A) - T(M, B) + T(N, B), each pair term the mean of the
// kernel for the current electrode and for its image above the surface, absent pairs
// 0. The no-value mark when the terms reach half of it.
double HalfSpaceSensitivity(complex m, complex n, complex a, complex b, double x, double z);

}  // namespace qv
