/*
 * Computes a complex resistivity from its relaxation term, and moves inversion parameters to and
 * from a logarithmic scale. ColeColeFromLogParam inverts ColeColeLogParam and
 * ColeColeLogParamSlope follows from its derivative, so all three must apply the same shift.
 */
#include "numeric/cole_cole.h"

#include <cmath>

namespace qv {

namespace {
constexpr int kChargeabilityKind = 1;
constexpr double kChargeabilityShift = 0.001;
}  // namespace

complex ColeColeComplexResistivity(double omega, double rho0, double m, double tau, double c) {
  const complex z = MakeComplex(0.0, omega * tau);  // i omega tau
  // A zero z stays zero under the power, so relaxation is exactly 1 and the result rho0.
  const complex relaxation = RealDivComplex(1.0, RealAddComplex(1.0, ComplexPowReal(z, c)));
  return RealMulComplex(rho0,
                        RealSubComplex(1.0, RealMulComplex(m, RealSubComplex(1.0, relaxation))));
}

double ColeColeLogParam(int kind, double x) {
  return std::log(kind == kChargeabilityKind ? x + kChargeabilityShift : x);
}

double ColeColeFromLogParam(int kind, double p) {
  return kind == kChargeabilityKind ? std::exp(p) - kChargeabilityShift : std::exp(p);
}

double ColeColeLogParamSlope(int kind, double x) {
  return kind == kChargeabilityKind ? x + kChargeabilityShift : x;
}

}  // namespace qv
