#include "methods/tem_model.h"

#include <algorithm>
#include <cmath>

#include "engine/tem/tem_complex.h"
#include "methods/layer_stations.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"

namespace qv::tem {
namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

double Squared(double v) {
  return v * v;
}

}  // namespace

TEMLayerIndex BuildTEMParamIndex(TEMData& data, const alayers& layers) {
  TEMLayerIndex index;
  LayerParameterOffsets(layers, index.TEMParamOffsets, index.TEMGeometryOffsets);
  double a = 0, b = 0;
  if (!LayerExtent(layers, a, b)) return index;
  const int L = layers.Length();
  for (StationData& st : data.TEMProfile.TEMStations) {
    const LayerStationPlace place = PlaceInLayers(layers, a, b, st.Position);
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

void UnwrapTEMPhases(arofdoubleM& p) {
  for (int i = p.Length() - 2; i >= 0; --i) {
    if (p[i] - p[i + 1] > 140)
      p[i] -= 180;
    else if (p[i + 1] - p[i] > 140)
      p[i] += 180;
  }
}

bool ComputeTEMStation(TEMRunContext& run, TEMData& data, const TEMModelSettings& settings, int k,
                       std::string& message) {
  StationData& st = data.TEMProfile.TEMStations[k];
  if (st.Resistivities.IsEmpty()) return true;
  const bool td = data.TEMTimeDomain;
  run.timeDomain = td;
  const int nt = data.TEMProfile.ChannelList.Length();
  multireceiver& cfg = st.Configuration;
  auto respond = [&](const ararofdoubleM& masks, const arofdoubleM& resistivities,
                     DynArray<arofcomplexM>& out) {
    const TEMRunResult result = TEMStationResponse(
        run, cfg, masks, data.TEMProfile.ChannelList, out, st.Thicknesses, resistivities,
        data.TEMProfile.SecondChannelList, st.StationName);
    if (!result.Ok()) message = result.error;
    return result.Ok();
  };
  // Mode 7 is normalised by the response over a resistive earth at every frequency.
  const bool normalised = !td && cfg.OutputType == 7;
  if (normalised && cfg.TEMReference.IsEmpty()) {
    ararofdoubleM every = MakeMatrix<arofdoubleM>(1, nt);
    std::fill(every[0].begin(), every[0].end(), 1.0);
    DynArray<arofcomplexM> reference;
    if (!respond(TEMStationMasks(every, every, false),
                 arofdoubleM(st.Resistivities.Length(), 1e30), reference))
      return false;
    if (reference.IsEmpty() || reference[0].Length() < nt) {
      message = "No reference response for station " + st.StationName;
      return false;
    }
    cfg.TEMReference = reference[0];
  }
  DynArray<arofcomplexM> r;
  if (!respond(TEMStationMasks(st.ObservedValues[1], st.ObservedValues[0], td),
               st.Resistivities, r))
    return false;
  if (normalised && !r.IsEmpty()) {
    for (int t = 0; t < nt && t < r[0].Length(); ++t) {
      if (r[0][t].re == NoValue) continue;
      const std::complex<double> ref = ToStd(cfg.TEMReference[t]);
      r[0][t] = ref != 0.0 ? FromStd(1.0 - ToStd(r[0][t]) / ref) : MakeComplex(NoValue, 0);
    }
  }
  const int rows = st.ObservedValues[1].Length();
  const ABCDMNOParray& items = cfg.Items;
  for (int c = 0; c < 2; ++c) st.CalculatedValues[c] = MakeMatrix<arofdoubleM>(rows, nt);
  for (int c = 0; c < 2; ++c)
    for (arofdoubleM& row : st.CalculatedValues[c]) std::fill(row.begin(), row.end(), NoValue);
  auto value = [&](int item, int t) { return r[item][t].re; };
  auto present = [&](int item, int t) { return item < r.Length() && r[item][t].re != NoValue; };
  if (td) {
    ararofdoubleM& out = st.CalculatedValues[1];
    const int mode = cfg.OutputType;
    for (int t = 0; t < nt; ++t) {
      switch (mode) {
        case 0:
          for (int row = 0; row < rows && row < r.Length(); ++row)
            if (present(row, t)) out[row][t] = value(row, t);
          break;
        case 1: {
          double s = 0;
          bool any = false;
          for (int i = 0; i < r.Length(); ++i)
            if (present(i, t)) s += Squared(value(i, t)), any = true;
          if (any) out[0][t] = std::sqrt(s);
          break;
        }
        case 2:
          if (present(0, t) && present(1, t)) out[0][t] = value(0, t) / (value(1, t) + 1e-15);
          break;
        case 3:
          if (present(0, t) && present(1, t)) {
            const double sum = value(0, t) + value(1, t);
            out[0][t] = sum != 0 ? (value(0, t) - value(1, t)) / sum : NoValue;
            if (rows > 1) out[1][t] = sum;
          }
          break;
        case 4:
          for (int row = 0; row < rows && row < r.Length(); ++row)
            if (present(row, t) && items[row].StaticField != 0)
              out[row][t] = value(row, t) / items[row].StaticField;
          break;
        case 6: {
          double n = 0;
          for (int i = 0; i < 3 && i < items.Length(); ++i) n += Squared(items[i].StaticField);
          for (int row = 0; row < rows && row < r.Length(); ++row)
            if (present(row, t) && n > 0) out[row][t] = value(row, t) / std::sqrt(n);
          break;
        }
        default:
          break;
      }
    }
    if (mode == 1) {
      double n = 0;
      for (const ABCDMNOPrecords& item : items) n += Squared(item.StaticField);
      cfg.StaticMagnitude = std::sqrt(n);
    } else if (mode == 2 && items.Length() > 1 && items[1].StaticField != 0) {
      cfg.StaticMagnitude = items[0].StaticField / items[1].StaticField;
    }
    for (arofdoubleM& row : out)
      for (double& v : row)
        if (v != NoValue) v *= 1e6 * settings.TEMDataFactor;
  } else if (cfg.OutputType == 9) {
    for (int t = 0; t < nt; ++t)
      if (present(0, t) && present(1, t)) {
        const double d = ComplexAbs(r[1][t]);
        if (d != 0) st.CalculatedValues[0][0][t] = ComplexAbs(r[0][t]) / d;
      }
  } else {
    for (int row = 0; row < rows && row < r.Length(); ++row) {
      arofdoubleM phases;
      for (int t = 0; t < nt; ++t)
        if (present(row, t)) {
          const complex c = r[row][t];
          phases.Append(c.re != 0 ? std::atan(c.im / c.re) * kDegrees : (c.im >= 0 ? 90 : -90));
        }
      if (cfg.OutputType != 5 && cfg.OutputType != 7) UnwrapTEMPhases(phases);
      int next = 0;
      for (int t = 0; t < nt; ++t)
        if (present(row, t)) {
          st.CalculatedValues[0][row][t] = ComplexAbs(r[row][t]);
          st.CalculatedValues[1][row][t] = phases[next++];
        }
    }
  }
  for (int c = 0; c < 2; ++c) {
    st.PreviousValues[c] = ararofdoubleM(rows);
    for (int row = 0; row < rows; ++row)
      st.PreviousValues[c][row] = st.CalculatedValues[c][row].Clone();
  }
  st.Computed = true;
  return true;
}

bool ComputeAllTEMStations(TEMRunContext& run, TEMData& data, const TEMModelSettings& settings,
                           std::string& message) {
  for (int k = 0; k < data.TEMProfile.TEMStations.Length(); ++k)
    if (!ComputeTEMStation(run, data, settings, k, message)) return false;
  return true;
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
          if (v0 == NoValue || v1 == NoValue || v0 * v1 <= 0) continue;
          s += std::fabs(SignedLog10(v1, a) - SignedLog10(v0, a));
        }
    return s;
  };
  double a = lo / 5;
  const double s0 = sum(a);
  // Without a pair of neighbouring values there is nothing to flatten: keep the start.
  if (s0 == 0) return a;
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
