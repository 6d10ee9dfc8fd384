#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "engine/mt_forward.h"

// Layered earths for the MT tests: the grid of the MT object and the 1D response that
// a laterally uniform earth must give.
namespace qv::mttest {

struct OneDimensional {
  double rho = 0.0;    // apparent resistivity, ohm-m
  double phase = 0.0;  // degrees
};

// The impedance recursion of a layered earth (last layer a half-space).
inline OneDimensional OneDimensionalResponse(const std::vector<double>& resistivities,
                                             const std::vector<double>& thicknesses, double omega) {
  using C = std::complex<double>;
  const double wm = omega * MTForwardInvers2d::mu0;
  const C iwm(0.0, wm);
  auto k = [&](double rho) { return std::sqrt(iwm / rho); };
  C Z = iwm / k(resistivities.back());
  for (int j = static_cast<int>(resistivities.size()) - 2; j >= 0; --j) {
    const C kj = k(resistivities[static_cast<std::size_t>(j)]);
    const C eta = iwm / kj;
    const C t = std::tanh(kj * thicknesses[static_cast<std::size_t>(j)]);
    Z = eta * (Z + eta * t) / (eta + Z * t);
  }
  return {std::norm(Z) / wm, std::arg(Z) * 180.0 / std::numbers::pi};
}

// Model x nodes -600 .. 600 m every 100 m, stations at -300 .. 300 m every 100 m,
// depths from 10 m growing by 1.15 to beyond 50 km, with a node line at every layer
// boundary; each cell gets the resistivity of the layer of its centre.
inline void LayeredModel(MTForwardInvers2d& mt, const std::vector<double>& resistivities,
                         const std::vector<double>& thicknesses, const std::vector<double>& periods,
                         int mode) {
  std::vector<double> x;
  for (int i = -6; i <= 6; ++i) x.push_back(100.0 * i);
  std::vector<double> boundaries;
  double top = 0.0;
  for (const double h : thicknesses) boundaries.push_back(top += h);
  std::vector<double> depths{0.0};
  double step = 10.0;
  std::size_t next = 0;
  while (depths.back() < 50000.0) {
    double d = depths.back() + step;
    if (next < boundaries.size() && d >= boundaries[next] - 0.5 * step) d = boundaries[next++];
    depths.push_back(d);
    step *= 1.15;
  }
  mt.modelX = arofdoubleM::FromVector(x);
  mt.modelDepths = arofdoubleM::FromVector(depths);
  mt.modelSurface = arofdoubleM(mt.modelX.Length(), 0.0);
  mt.resistivity = ararofdoubleM(mt.modelX.Length() - 1);
  for (arofdoubleM& column : mt.resistivity) {
    column = arofdoubleM(mt.modelDepths.Length() - 1);
    for (int r = 0; r < column.Length(); ++r) {
      const double mid =
          0.5 * (depths[static_cast<std::size_t>(r)] + depths[static_cast<std::size_t>(r) + 1]);
      std::size_t layer = 0;
      while (layer < boundaries.size() && mid > boundaries[layer]) ++layer;
      column[r] = resistivities[layer];
    }
  }
  mt.omegas = arofdoubleM(static_cast<int>(periods.size()));
  for (int f = 0; f < mt.omegas.Length(); ++f)
    mt.omegas[f] = 2.0 * std::numbers::pi / periods[static_cast<std::size_t>(f)];
  mt.stations = tstations(7);
  for (int s = 0; s < 7; ++s) mt.stations[s].x = 100.0 * (s - 3);
  mt.mode = mode;
  mt.SetupStations();
  mt.BuildMesh();
}

}  // namespace qv::mttest
