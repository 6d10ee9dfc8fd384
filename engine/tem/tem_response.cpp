/*
 * Runs the kernel for a station's own layers and turns its complex output into the calculated
 * values that stand beside the observed ones. ComputeTEMStation builds masks from the observed
 * values, calls TEMStationResponse, combines the items by OutputType and leaves NoValue wherever
 * nothing could be computed. The run context and the station's configuration are shared state: the
 * call sets run.timeDomain, and in frequency-domain mode 7 it keeps the reference response in the
 * configuration for later calls.
 */
#include "engine/tem/tem_response.h"

#include <algorithm>
#include <cmath>

#include "engine/tem/tem_complex.h"
#include "numeric/array_helpers.h"

namespace qv::tem {
namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

double Squared(double v) {
  return v * v;
}

}  // namespace

// Each value is compared with its already corrected successor, so a shift carries on towards the
// front: {-85, -80, 75} becomes {95, 100, 75}, first -80 + 180, then -85 + 180. Fewer than two
// values are left alone.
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
  // Set before the first respond call, since TEMStationResponse reads the data kind from the
  // context.
  run.timeDomain = td;
  const int nt = data.TEMProfile.ChannelList.Length();
  multireceiver& cfg = st.Configuration;
  auto respond = [&](const ararofdoubleM& masks, const arofdoubleM& resistivities,
                     DynArray<arofcomplexM>& out) {
    const TEMRunResult result =
        TEMStationResponse(run, cfg, masks, data.TEMProfile.ChannelList, out, st.Thicknesses,
                           resistivities, data.TEMProfile.SecondChannelList, st.StationName);
    if (!result.Ok()) message = result.error;
    return result.Ok();
  };
  // Mode 7 is normalised by the response over a resistive earth at every frequency.
  const bool normalised = !td && cfg.OutputType == 7;
  if (normalised && cfg.TEMReference.IsEmpty()) {
    // A row of ones makes every channel valid for every item, so the kept reference also covers
    // channels that a later mask may need.
    ararofdoubleM every = MakeMatrix<arofdoubleM>(1, nt);
    std::fill(every[0].begin(), every[0].end(), 1.0);
    DynArray<arofcomplexM> reference;
    if (!respond(TEMStationMasks(every, every, false), arofdoubleM(st.Resistivities.Length(), 1e30),
                 reference))
      return false;
    if (reference.IsEmpty() || reference[0].Length() < nt) {
      message = "No reference response for station " + st.StationName;
      return false;
    }
    cfg.TEMReference = reference[0];
  }
  DynArray<arofcomplexM> r;
  // A refusal returns before the calculated values are touched, so the earlier results stay in
  // place.
  if (!respond(TEMStationMasks(st.ObservedValues[1], st.ObservedValues[0], td), st.Resistivities,
               r))
    return false;
  if (normalised && !r.IsEmpty()) {
    for (int t = 0; t < nt && t < r[0].Length(); ++t) {
      if (r[0][t].re == NoValue) continue;
      const std::complex<double> ref = ToStd(cfg.TEMReference[t]);
      // A response of 0.8 times the reference becomes 0.2; a zero reference marks the channel
      // NoValue instead of dividing by it.
      r[0][t] = ref != 0.0 ? FromStd(1.0 - ToStd(r[0][t]) / ref) : MakeComplex(NoValue, 0);
    }
  }
  const int rows = st.ObservedValues[1].Length();
  const ABCDMNOParray& items = cfg.Items;
  for (int c = 0; c < 2; ++c) st.CalculatedValues[c] = MakeMatrix<arofdoubleM>(rows, nt);
  // Channels skipped below must read as NoValue. In the time domain table 0 stays that way
  // throughout.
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
          // Root of the sum of squares over the items present: 3 and 4 give 5.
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
            // 3 and 1 give the normalised difference 2 / 4 = 0.5, and the sum 4 in the second row
            // if there is one.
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
          // The divisor is the length of the vector of the first three static fields: 2, 3 and 6
          // give 7.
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
    // Scaling comes last and skips NoValue, which multiplying would turn into an ordinary number.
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
      // Holds present channels only, so unwrapping compares neighbouring valid values. The loop
      // below must use the same test and order for next to stay in step.
      arofdoubleM phases;
      for (int t = 0; t < nt; ++t)
        if (present(row, t)) {
          const complex c = r[row][t];
          // The arctangent folds phases into -90 .. 90: 1 + i and -1 - i both give 45.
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
    // Clones keep the previous values unchanged when the calculated rows are later written in
    // place.
    st.PreviousValues[c] = ararofdoubleM(rows);
    for (int row = 0; row < rows; ++row)
      st.PreviousValues[c][row] = st.CalculatedValues[c][row].Clone();
  }
  st.Computed = true;
  return true;
}

bool ComputeAllTEMStations(TEMRunContext& run, TEMData& data, const TEMModelSettings& settings,
                           std::string& message) {
  // Stops at the first refusal; stations before it keep their new results.
  for (int k = 0; k < data.TEMProfile.TEMStations.Length(); ++k)
    if (!ComputeTEMStation(run, data, settings, k, message)) return false;
  return true;
}

}  // namespace qv::tem
