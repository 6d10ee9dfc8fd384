/*
 * Ties each TEM station to the layered model and chooses the scale parameter of the signed
 * logarithm for time-domain data. One function records where a station's position falls among the
 * layers' nodes, as columns and weights; another interpolates the layers there into resistivities
 * and thicknesses. Both work on the extent a to b and leave the stations alone when the layers
 * have none. The scale parameter comes from the observed values and is stored only for time-domain
 * data.
 */
#include "methods/tem_model.h"

#include <algorithm>
#include <cmath>

#include "engine/tem/tem_complex.h"
#include "methods/layer_stations.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"

namespace qv::tem {

TEMLayerIndex BuildTEMParamIndex(TEMData& data, const alayers& layers) {
  TEMLayerIndex index;
  LayerParameterOffsets(layers, index.TEMParamOffsets, index.TEMGeometryOffsets);
  double a = 0, b = 0;
  if (!LayerExtent(layers, a, b)) return index;
  const int L = layers.Length();
  for (StationData& st : data.TEMProfile.TEMStations) {
    const LayerStationPlace place = PlaceInLayers(layers, a, b, st.Position);
    // Without a segment the four column fields keep what they held before; the per-layer columns
    // and weights below are replaced in either case.
    if (place.segment >= 0) {
      st.ModelColumn = place.segment;
      st.NextColumn = place.segment + 1;
      st.ColumnWeight = place.weight;
      st.ColumnWeight2 = place.weightNext;
    }
    st.LayerColumns = ararofintM(L);
    for (int k = 0; k < L; ++k) {
      const IntPoint& p = place.pairs[static_cast<std::size_t>(k)];
      st.LayerColumns[k] = arofintM{p.x, p.y};
    }
    st.LayerWeights = place.weights;
  }
  return index;
}

void BuildTEMLayers(TEMData& data, const alayers& layers) {
  double a = 0, b = 0;
  if (!LayerExtent(layers, a, b)) return;
  const int L = layers.Length();
  for (StationData& st : data.TEMProfile.TEMStations) {
    const double X = st.Position;
    st.Resistivities = arofdoubleM(L);
    // The last layer has no lower boundary, so L layers have L - 1 thicknesses.
    st.Thicknesses = arofdoubleM(L - 1);
    for (int i = 0; i < L; ++i) {
      st.Resistivities[i] = LayerResistivityAt(layers[i], a, b, X);
      // Where boundaries cross (a drag or an inversion step can do that) the layer
      // between them is absent: thickness 0, never negative.
      if (i + 1 < L)
        st.Thicknesses[i] = std::max(
            0.0, InterpolatePairs(layers[i + 1].Boundary, X) - InterpolatePairs(layers[i].Boundary, X));
    }
  }
}

double EstimateTEMLinearZone(const TEMData& data) {
  double lo = 1e30, hi = -1e30;
  for (const StationData& st : data.TEMProfile.TEMStations)
    for (const arofdoubleM& row : st.ObservedValues[1])
      for (double v : row)
        if (v != NoValue && std::fabs(v) > 1e-8) {
          lo = std::min(lo, std::fabs(v));
          hi = std::max(hi, std::fabs(v));
        }
  auto sum = [&](double a) {
    double s = 0;
    for (const StationData& st : data.TEMProfile.TEMStations)
      for (const arofdoubleM& row : st.ObservedValues[1])
        for (int t = 0; t + 1 < row.Length(); ++t) {
          const double v0 = row[t], v1 = row[t + 1];
          // A gap, a zero or a change of sign between neighbours adds nothing to the sum.
          if (v0 == NoValue || v1 == NoValue || v0 * v1 <= 0) continue;
          s += std::fabs(SignedLog10(v1, a) - SignedLog10(v0, a));
        }
    return s;
  };
  double a = lo / 5;
  const double s0 = sum(a);
  // Without a pair of neighbouring values there is nothing to flatten: keep the start.
  if (s0 == 0) return a;
  // Stops at the first a that cuts the summed steps by more than 5 percent. Passing hi bounds the
  // loop: lo = 1 and hi = 100 give 0.2, 0.4 and so on, 102.4 at the latest.
  for (;;) {
    if (a > hi) return a;
    a *= 2;
    if (sum(a) / s0 < 0.95) return a;
  }
}

void UpdateTEMDataRange(const TEMData& data, TEMModelSettings& settings) {
  if (data.TEMTimeDomain) settings.TEMLinearZone = EstimateTEMLinearZone(data);
}

}  // namespace qv::tem
