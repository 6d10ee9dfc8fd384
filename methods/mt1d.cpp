/*
 * Computes the magnetotelluric response of a stack of flat layers under a station, and its exact
 * derivatives by resistivity and thickness. BuildMTLayers samples the layered model at the
 * station's x into LayerRho and LayerThickness; ComputeMTStation and MTStationSensitivity read
 * those two arrays, so it has to run first, and again after the model changes. Both work from the
 * bottom layer, a half-space, up to the surface. BuildMTParamIndex stands apart and ties stations
 * to the layers' parameter nodes.
 */
#include "methods/mt1d.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "methods/layer_stations.h"
#include "numeric/interpolation.h"

namespace qv {
namespace {

using cplx = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4 * kPi * 1e-7;
constexpr double kDegrees = 180.0 / kPi;

// The wavenumber sqrt(i * (-omega mu0 / rho)), principal root.
cplx Wavenumber(double omega, double rho) {
  // The principal root has a positive real part, so exp(-2 k h) decays with thickness; both
  // recursions rely on that.
  return std::sqrt(cplx(0.0, -omega * kMu0 / rho));
}

}  // namespace

MTLayerIndex BuildMTParamIndex(tstations& stations, const alayers& layers) {
  MTLayerIndex index;
  LayerParameterOffsets(layers, index.MTParamOffsets, index.MTGeometryOffsets);
  double a = 0, b = 0;
  if (!LayerExtent(layers, a, b)) return index;
  for (tstation& st : stations) {
    const LayerStationPlace place = PlaceInLayers(layers, a, b, st.x);
    // With a negative segment the station keeps its earlier boundary fields, while the node pairs
    // and weights below are replaced regardless.
    if (place.segment >= 0) {
      st.BoundarySegment = place.segment;
      st.BoundarySegmentNext = place.segment + 1;
      st.BoundaryWeight = place.weight;
      st.BoundaryWeightNext = place.weightNext;
    }
    st.LayerNodeSegments = DynArray<IntPoint>::FromVector(place.pairs);
    st.LayerNodeWeights = place.weights;
  }
  return index;
}

void BuildMTLayers(tstations& stations, const alayers& layers, const arofcomplexM& topography) {
  double a = 0, b = 0;
  if (layers.Length() < 2 || !LayerExtent(layers, a, b)) return;
  const int L = layers.Length();
  for (tstation& st : stations) {
    const double X = st.x;
    st.LayerRho = arofdoubleM(L);
    // One entry fewer than the resistivities, because the last layer has no lower boundary.
    st.LayerThickness = arofdoubleM(L - 1);
    for (int i = 0; i < L; ++i) {
      st.LayerRho[i] = LayerResistivityAt(layers[i], a, b, X);
      if (i + 1 < L) {
        const double top = i == 0 && !topography.IsEmpty()
                               ? InterpolatePairs(topography, X)
                               : InterpolatePairs(layers[i].Boundary, X);
        // Crossing boundaries (possible with boundaries given as depths) leave no layer
        // between them; a negative thickness would blow up the recursion's exponential.
        st.LayerThickness[i] = std::max(0.0, InterpolatePairs(layers[i + 1].Boundary, X) - top);
      }
    }
  }
}

void ComputeMTStation(tstations& stations, int station, const arofdoubleM& omegas) {
  tstation& st = stations[station];
  const int L = st.LayerRho.Length();
  if (L == 0 || st.LayerThickness.Length() < L - 1) return;
  const int nf = omegas.Length();
  if (st.rhoCalculated[0].Length() < nf) st.rhoCalculated[0].SetLength(nf);
  if (st.phaseCalculated[0].Length() < nf) st.phaseCalculated[0].SetLength(nf);
  for (int f = 0; f < nf; ++f) {
    const double w = omegas[f];
    // R is the impedance relative to that of a uniform half-space of the current layer, hence 1 at
    // the bottom. With a single layer the loop is skipped, giving rho_a = rho and phase 45.
    cplx R(1.0, 0.0);
    for (int j = L - 2; j >= 0; --j) {
      const cplx k = Wavenumber(w, st.LayerRho[j]);
      // c converts R from the scale of the layer below to this one's. With thickness 0, E is 1 and
      // R becomes R / c, so a vanished layer leaves the impedance itself unchanged.
      const double c = std::sqrt(st.LayerRho[j] / st.LayerRho[j + 1]);
      const cplx G = (R - c) / (R + c);
      const cplx E = std::exp(-2.0 * k * st.LayerThickness[j]);
      R = (1.0 + G * E) / (1.0 - G * E);
    }
    const cplx Rc = std::conj(R);
    st.rhoCalculated[0][f] = std::norm(R) * st.LayerRho[0];
    st.phaseCalculated[0][f] = std::atan(Rc.imag() / Rc.real()) * kDegrees + 45.0;
  }
}

void ComputeAllMTStations(tstations& stations, const arofdoubleM& omegas) {
  for (int k = 0; k < stations.Length(); ++k) ComputeMTStation(stations, k, omegas);
}

void MTStationSensitivity(const tstations& stations, int station, const arofdoubleM& omegas,
                          std::array<ararofdoubleM, 2>& out) {
  const tstation& st = stations[station];
  const arofdoubleM& rho = st.LayerRho;
  const arofdoubleM& h = st.LayerThickness;
  const int L = rho.Length();
  const int nf = omegas.Length();
  out[0] = ararofdoubleM(L);
  out[1] = ararofdoubleM(std::max(0, L - 1));
  for (int i = 0; i < L; ++i) out[0][i] = arofdoubleM(2 * nf);
  for (int i = 0; i + 1 < L; ++i) out[1][i] = arofdoubleM(2 * nf);
  if (L == 0 || h.Length() < L - 1) return;

  std::vector<cplx> k(L), E(L), Rs(L), dBelow(L), dH(L), dRho(L);
  for (int f = 0; f < nf; ++f) {
    const double w = omegas[f];
    for (int i = 0; i + 1 < L; ++i) {
      k[i] = Wavenumber(w, rho[i]);
      E[i] = std::exp(-2.0 * k[i] * h[i]);
    }
    // Impedances scaled by sqrt(rho) and the local derivatives of each level.
    Rs[L - 1] = std::sqrt(rho[L - 1]);
    dRho[L - 1] = 1.0 / (2.0 * std::sqrt(rho[L - 1]));
    for (int i = L - 2; i >= 0; --i) {
      const double s = std::sqrt(rho[i]);
      const cplx R = Rs[i + 1];
      const cplx G = (R / s - 1.0) / (R / s + 1.0);
      Rs[i] = s * (1.0 + G * E[i]) / (1.0 - G * E[i]);
      // D equals -(R + s)(1 - G E), the recursion's denominator cleared of the fraction in G.
      const cplx D = E[i] * (R - s) - R - s;
      const cplx D2 = D * D;
      // The change of Rs[i] with the impedance below. For h = 0, E is 1 and D is -2s, so the
      // factor is 4 rho / (4 rho) = 1.
      dBelow[i] = 4.0 * rho[i] * E[i] / D2;
      dH[i] = -4.0 * k[i] * E[i] * s * (R * R - rho[i]) / D2;
      const cplx kp = cplx(0.0, w * kMu0) / (2.0 * rho[i] * rho[i] * k[i]);
      dRho[i] = (E[i] * (8.0 * kp * rho[i] * h[i] * (rho[i] - R * R) / s - 4.0 * R) -
                 ((R - s) * (R - s) * E[i] * E[i] - (R + s) * (R + s)) / s) /
                (2.0 * D2);
    }
    const double s0 = std::sqrt(rho[0]);
    const cplx W = Rs[0] / s0;
    const double W2 = std::norm(W);
    // d(rho_a)/dp into column f, d(phase)/dp into column nf + f.
    auto store = [&](arofdoubleM& row, cplx dW, double extra) {
      row[f] = 2.0 * rho[0] * (W.real() * dW.real() + W.imag() * dW.imag()) + extra;
      // The minus sign is there because the phase is that of the conjugate impedance, as in
      // ComputeMTStation.
      row[nf + f] = -(dW.imag() * W.real() - dW.real() * W.imag()) / W2 * kDegrees;
    };
    // P is the product of dBelow over the layers above j, the chain rule's path to the surface. It
    // is updated last in the loop, after both derivatives of layer j have used it.
    cplx P(1.0, 0.0);
    for (int j = 0; j < L; ++j) {
      const cplx dR = P * dRho[j];
      if (j == 0)
        store(out[0][0], (rho[0] * dR - Rs[0] / 2.0) * std::pow(rho[0], -1.5), W2);
      else
        store(out[0][j], dR / s0, 0.0);
      if (j + 1 < L) {
        store(out[1][j], P * dH[j] / s0, 0.0);
        P *= dBelow[j];
      }
    }
  }
}

}  // namespace qv
