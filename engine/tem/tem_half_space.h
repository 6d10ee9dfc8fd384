#pragma once

#include <complex>
#include <vector>

// The vertical magnetic field of a horizontal current element on a uniform half-space,
// source and receiver on the ground, in closed form (quasi-static, e^{iωt}).
//
// The loop filters of the kernel sum, over the Gauss points of the source segments, the
// transform T(r) = ∫ λ² / (λ + u) J1(λ r) dλ (u = √(λ² + κ²), κ² = iωμ0/ρ) times the
// geometry factor y / r. At large induction numbers |κ| r that integral is a small
// remainder of two large, nearly cancelling parts (the free-space field and the field
// of the image of a perfect conductor), which no filter on a coarse wavenumber grid
// resolves; in closed form it is
//   T(r) = [3 - (3 + 3κr + κ²r²) e^{-κr}] / (κ² r⁴),
// 1/(2r²) at low frequency and 3/(κ² r⁴) at high frequency.
namespace qv::tem {

using HalfSpaceComplex = std::complex<double>;

// κ = √(iωμ0 / ρ) with a positive real part; rho may be complex.
HalfSpaceComplex HalfSpaceWavenumber(HalfSpaceComplex rho, double omega);

// T(r) for the half-space of wavenumber kappa, and its derivative with respect to the
// half-space resistivity rho (dκ/dρ = -κ / (2ρ)). Small |κr| take the series of T, whose
// closed form loses its digits there.
HalfSpaceComplex HalfSpaceLoopTransform(HalfSpaceComplex kappa, double r);
HalfSpaceComplex HalfSpaceLoopTransformByRho(HalfSpaceComplex kappa, HalfSpaceComplex rho,
                                             double r);

// Over layered ground the rest, ∫ λ (S - S_1) J1(λ r) dλ with S_1 the reflected term of
// the top layer's half-space, is a smooth kernel that dies out like e^{-2λ h_1} (the
// layers below are seen through the top one); Gauss-Legendre panels narrow enough for
// J1 at the longest distance (2π / rMax) and for that decay, from 0 (finer towards 0) to
// 11.5 / h_1, integrate it. At most kLoopQuadratureMaxPanels panels.
struct LoopQuadrature {
  std::vector<double> lambda;  // 1/m
  std::vector<double> weight;
};
inline constexpr int kLoopQuadratureMaxPanels = 20000;
LoopQuadrature LoopQuadratureFor(double rMax, double topThickness);

}  // namespace qv::tem
