#pragma once

#include <cmath>

#include "engine/testing/forward_setup.h"

namespace qv::testing_support {

using fixtures::ElectrodeGridX;
using fixtures::LayerDepths;
using fixtures::LoadFlatLine;
using fixtures::LoadSurvey;
using fixtures::UniformModel;

// Array of receiver j of a record, for failure messages.
inline const char* ArrayName(const grpar& g, const source& s, int j) {
  if (s.bIndex == NoElectrode) return s.nIndex[j] == NoElectrode ? "pole-pole" : "pole-dipole";
  return g.arrayKind == 3 ? "dipole-dipole" : "Wenner/Schlumberger";
}

// Wenner apparent resistivity over two layers (rho1 of thickness h over rho2) by the
// image series: rho_a(a) = rho1 [1 + 4 sum_n k^n (1 / sqrt(1 + (2nh/a)^2) -
// 1 / sqrt(4 + (2nh/a)^2))], k = (rho2 - rho1) / (rho2 + rho1).
inline double TwoLayerWenner(double rho1, double rho2, double h, double a) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0.0, kn = 1.0;
  for (int n = 1; n <= 5000; ++n) {
    kn *= k;
    const double u = 2.0 * n * h / a;
    sum += kn * (1.0 / std::sqrt(1.0 + u * u) - 1.0 / std::sqrt(4.0 + u * u));
  }
  return rho1 * (1.0 + 4.0 * sum);
}

}  // namespace qv::testing_support
