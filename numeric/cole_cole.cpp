#include "numeric/cole_cole.h"

namespace qv {

complex ColeColeComplexResistivity(double omega, double rho0, double m, double tau, double c) {
  const complex z = MakeComplex(0.0, omega * tau);  // i omega tau
  const complex relaxation = RealDivComplex(1.0, RealAddComplex(1.0, ComplexPowReal(z, c)));
  return RealMulComplex(rho0,
                        RealSubComplex(1.0, RealMulComplex(m, RealSubComplex(1.0, relaxation))));
}

}  // namespace qv
