/*
 * Turns a station's place and the cone settings into per-layer lists of weighted model columns.
 * The edges are fixed at the top and bottom of the mesh, then interpolated linearly by layer
 * index. Each column whose centre lies between them gets its width times the mean of a squared
 * sinc, and the sums are normalised.
 */
#include "engine/tem/tem_footprint.h"

#include <algorithm>
#include <cmath>

namespace qv::tem {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The 4-point Gauss-Legendre rule on [0, 1].
constexpr double kGaussPoints[4] = {0.0694318, 0.3300095, 0.6699905, 0.9305682};
constexpr double kGaussWeights[4] = {0.1739274, 0.3260726, 0.3260726, 0.1739274};

double Sinc(double u) {
  return u == 0 ? 1.0 : std::sin(u) / u;
}

}  // namespace

TEMFootprintEdges TEMFootprint(const TEMConeSettings& cone, const arofdoubleM& positions, int i,
                               double lastDepth) {
  const double x = positions[i];
  TEMFootprintEdges e;
  if (cone.TEMConeInMeters) {
    e = {x - cone.TEMConeTop / 2, x - cone.TEMConeBottom / 2, x + cone.TEMConeTop / 2,
         x + cone.TEMConeBottom / 2};
  } else if (positions.Length() == 1) {
    // A lone station has no neighbour to scale by, so the depth sets the cone: lastDepth 40 gives
    // half-widths of 5 at the top and 10 at the bottom.
    e = {x - lastDepth / 8, x - lastDepth / 4, x + lastDepth / 8, x + lastDepth / 4};
  } else {
    const int n = positions.Length();
    // An end station uses its one neighbour for both sides: with n = 3, i = 2 reads position 1
    // twice.
    const double xl = positions[i > 0 ? i - 1 : 1];
    const double xr = positions[i + 1 < n ? i + 1 : n - 2];
    const double dl = std::fabs(x - xl), dr = std::fabs(x - xr);
    e = {x - cone.TEMConeTop * dl / 2, x - cone.TEMConeBottom * dl / 2,
         x + cone.TEMConeTop * dr / 2, x + cone.TEMConeBottom * dr / 2};
  }
  return e;
}

DynArray<DynArray<TEMLayerCell>> TEMLayerCells(const TEMFootprintEdges& e, double x,
                                               const arofdoubleM& modelX, int layers) {
  DynArray<DynArray<TEMLayerCell>> cells(layers);
  const int n = layers - 1;
  for (int j = 0; j < layers; ++j) {
    const double f = n > 0 ? double(j) / n : 0.0;
    const double t = e.leftTop + (e.leftBottom - e.leftTop) * f;
    const double v = e.rightTop + (e.rightBottom - e.rightTop) * f;
    const double W = std::fabs(t - v);
    DynArray<TEMLayerCell>& list = cells[j];
    double sum = 0;
    for (int k = 0; W > 0 && k + 1 < modelX.Length(); ++k) {
      const double centre = (modelX[k] + modelX[k + 1]) / 2;
      if (centre < t || centre > v) continue;
      const double G = std::fabs(modelX[k + 1] - modelX[k]);
      double w = 0;
      for (int q = 0; q < 4; ++q) {
        // For a footprint centred on x the edge lies at W / 2, where sinc² has fallen to (2/π)² ≈
        // 0.41.
        const double s =
            std::max(0.0, Sinc(kPi * std::fabs(modelX[k] + kGaussPoints[q] * G - x) / W));
        w += kGaussWeights[q] * s * s;
      }
      list.Append({k, G * w});
      sum += G * w;
    }
    if (sum > 0) {
      for (TEMLayerCell& c : list) c.weight /= sum;
      continue;
    }
    // No width (two stations at one place) or no column centre inside: the column under
    // the station.
    list = {};
    // A station on a shared node takes the first of the two columns; one outside modelX leaves the
    // list empty.
    for (int k = 0; k + 1 < modelX.Length(); ++k)
      if (modelX[k] <= x && x <= modelX[k + 1]) {
        list.Append({k, 1.0});
        break;
      }
  }
  return cells;
}

}  // namespace qv::tem
