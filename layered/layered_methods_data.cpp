// The data of the TEM soundings, the gravity and magnetic points and the MT stations in
// the data vector of the layered inversion, and their responses of the layered model.
// Stations and points beyond the layered model's ends are left out (with a note), so
// that no response is extrapolated.

#include <cmath>
#include <numbers>

#include "layered/layered_inversion.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

namespace qv {

namespace {

void Note(const std::string& text) {
  platform::ShowMessage(text, platform::MessageKind::Warning);
}

// The flag is a reference into the caller's method flags, so clearing it here is what takes the
// method out of the steps that follow.
void LeaveOut(bool& flag, const char* method) {
  flag = false;
  Note(std::string("No ") + method + " data to invert: the method is left out of the inversion.");
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Value t (0-based) of a table, NoValue where there is none.
double TableValue(const ararofdoubleM& table, int row, int t) {
  if (row < 0 || row >= table.Length() || t < 0 || t >= table[row].Length()) return NoValue;
  return table[row][t];
}

double ArrayValue(const arofdoubleM& values, int f) {
  return f >= 0 && f < values.Length() ? values[f] : NoValue;
}

// A TEM value in inversion units: kind 5 the signed logarithm, 6 the logarithm, 7 as
// it is; NoValue where it has none.
double TEMInversionUnits(int kind, double v, double zone) {
  // The callers treat NoValue differently: AddTEMData leaves such a datum without weight, while
  // UpdateMethodsData sets its residual to zero.
  if (v == NoValue || !std::isfinite(v)) return NoValue;
  if (kind == 5) return SignedLog10(v, zone);
  if (kind == 6) return v > 0 ? std::log(v) : NoValue;
  return v;
}

}  // namespace

bool LayeredInversion::CalcLayeredTEM() {
  // Missing soundings return false silently; a message appears only when the calculator itself
  // fails.
  if (!TEM || !TEMModel || TEM->TEMProfile.TEMStations.IsEmpty()) return false;
  std::string message;
  if (Calculators->ComputeTEM(*TEM, *TEMModel, Form.Layers, message)) return true;
  platform::ShowMessage(message, platform::MessageKind::Error);
  return false;
}

bool LayeredInversion::CalcLayeredMT() {
  if (!MT || MT->Stations.IsEmpty()) return false;
  Calculators->ComputeMT(MT->Stations, MT->Frequencies, Form.Layers);
  return true;
}

void LayeredInversion::AddTEMData(LayeredMethods& flags) {
  // The start is recorded even when the method is off, so an absent method is an empty segment and
  // the later starts still hold.
  TEMDataStart = static_cast<int>(LayerData.size());
  TEMStationUsed.clear();
  if (!flags.TDEM) return;
  if (!TEM || !TEMModel || TEM->TEMProfile.TEMStations.IsEmpty())
    return LeaveOut(flags.TDEM, "TDEM");
  // Keep this call ahead of the reads of TEMDataCount and DataIndex below, which place every row.
  Calculators->IndexTEM(*TEM, Form.Layers);
  tem::arStationData& stations = TEM->TEMProfile.TEMStations;
  double a = 0, b = 0;
  const bool extent = LineExtent(a, b);
  std::vector<std::string> outside;
  for (const tem::StationData& st : stations) {
    // Both ends of the line count as inside. Without an extent every station is left out.
    const bool on = extent && st.Position >= a && st.Position <= b;
    TEMStationUsed.push_back(on);
    // The flag has already been appended, so the size of TEMStationUsed is the station's number
    // counted from 1, used where it has no name.
    if (!on)
      outside.push_back(st.StationName.empty() ? std::to_string(TEMStationUsed.size())
                                               : st.StationName);
  }
  if (!outside.empty())
    Note("TEM stations beyond the ends of the layered model are left out of the inversion: " +
         Listed(outside) + ".");

  // Every numbered datum has its place (TEMDataStart + its number), so that the data,
  // the weights and the sensitivities follow the one numbering of the stations.
  const int count = std::max(TEM->TEMDataCount, 0);
  const bool td = TEM->TEMTimeDomain;
  LayerDatum none;
  none.DataKind = td ? 5 : 6;
  // The rows start with weight 0, and those that no usable value fills keep it. With TEMDataStart
  // = 40 the datum numbered 3 is row 43, whether or not rows 40 to 42 are used.
  LayerData.insert(LayerData.end(), count, none);
  int used = 0;
  std::vector<int> rows;
  const std::vector<bool> shown = td ? Host->TEMChannelsShown() : std::vector<bool>();
  for (int k = 0; k < stations.Length(); ++k) {
    if (!TEMStationUsed[k]) continue;
    const tem::StationData& st = stations[k];
    // Time-domain soundings take their data from table 1 alone. Otherwise both tables are read,
    // table 0 as logarithms (kind 6) and table 1 unchanged (kind 7).
    for (int c = td ? 1 : 0; c < 2; ++c)
      for (int l = 0; l < st.DataIndex[c].Length(); ++l)
        for (int t = 0; t < st.DataIndex[c][l].Length(); ++t) {
          const int index = st.DataIndex[c][l][t];
          if (index < 0 || index >= count) continue;
          LayerDatum& d = LayerData[TEMDataStart + index];
          d.DataKind = td ? 5 : (c == 0 ? 6 : 7);
          d.Observed = TableValue(st.ObservedValues[c], l, t);
          const double u = TEMInversionUnits(d.DataKind, d.Observed, TEMModel->TEMLinearZone);
          if (u == NoValue) continue;
          // Starting the calculated value at the observed one gives a zero residual until
          // UpdateMethodsData brings in a response.
          d.ObservedT = d.CalculatedT = u;
          // A channel switched off in the TDEM window keeps its place without weight.
          if (t < static_cast<int>(shown.size()) && !shown[t]) continue;
          // Only a mark that the row is used; the final weight needs the total count and is set
          // after the loops.
          d.Weight = 1.0;
          rows.push_back(TEMDataStart + index);
          ++used;
        }
  }
  if (used == 0) {
    // Removes the placeholder rows again, so that the next segment starts where this one would
    // have.
    LayerData.resize(TEMDataStart);
    return LeaveOut(flags.TDEM, "TDEM");
  }
  // Dividing by the number of used data makes the method's total weight independent of how many
  // there are: with TDEMWeight 1 and 50 data each gets 0.02.
  for (const int r : rows) LayerData[r].Weight = Options.TDEMWeight / used;
}

void LayeredInversion::AddGravMagData(LayeredMethods& flags) {
  GravDataStart = MagDataStart = static_cast<int>(LayerData.size());
  if (!(flags.Gravity || flags.Magnetic)) return;
  if (!GMStore) {
    if (flags.Gravity) LeaveOut(flags.Gravity, "gravity");
    if (flags.Magnetic) LeaveOut(flags.Magnetic, "magnetic");
    return;
  }
  const DynArray<obs>& points = GMStore->GMPoints;
  // Counts all points of the store, also those without a value of the kind, and is the divisor of
  // both methods' weights. With 20 points and a weight of 1 each datum gets 0.05, even if only 10
  // have gravity values.
  const int total = points.Length();
  int beyond = 0;
  // Appends one kind's rows in point order. UpdateMethodsData matches the k-th value of
  // CollectGravMagData to the k-th row, so both must select the same points in the same order.
  const auto add = [&](int kind, bool& flag, double weight, double scale) {
    if (!flag) return;
    int n = 0;
    for (const obs& p : points) {
      const double v = kind == 0 ? p.GravObs : p.MagObs;
      // A point without a value of this kind is passed over before the position test, so it does
      // not add to the count in the note.
      if (v == NoValue || !std::isfinite(v)) continue;
      if (!GMPointUsed(p, kind)) {
        ++beyond;
        continue;
      }
      LayerDatum d;
      d.DataKind = 8 + kind;
      d.Observed = v;
      // UpdateMethodsData multiplies the calculated values by the same scale, so the scale must
      // not change between the two calls.
      d.ObservedT = d.CalculatedT = v * scale;
      d.Weight = weight / total;
      LayerData.push_back(d);
      ++n;
    }
    if (n == 0) LeaveOut(flag, kind == 0 ? "gravity" : "magnetic");
  };
  add(0, flags.Gravity, Options.GravityWeight, GravityDataScale);
  // Taken after the gravity rows are in and before the magnetic ones, which fixes the boundary
  // between the two segments.
  MagDataStart = static_cast<int>(LayerData.size());
  add(1, flags.Magnetic, Options.MagneticWeight, MagneticDataScale);
  if (beyond > 0)
    Note(std::to_string(beyond) +
         " gravity or magnetic observations beyond the ends of the layered model are left out "
         "of the inversion.");
}

void LayeredInversion::AddMTData(LayeredMethods& flags) {
  MTDataStart = static_cast<int>(LayerData.size());
  if (!flags.MT) return;
  if (!MT || MT->Stations.IsEmpty() || MT->Frequencies.IsEmpty()) return LeaveOut(flags.MT, "MT");
  tstations& stations = MT->Stations;
  Calculators->IndexMT(stations, Form.Layers);
  const int nf = MT->Frequencies.Length();
  const int mode = MT->Mode == 1 ? 1 : 0;
  const bool eff = MT->DETinversion1;
  double a = 0, b = 0;
  const bool extent = LineExtent(a, b);
  std::vector<std::string> outside;
  // A value of a mode at frequency f, NoValue where it is missing or has no weight.
  const auto value = [](const arofdoubleM& values, const arofdoubleM& weights, int f) {
    const double v = ArrayValue(values, f);
    const double w = ArrayValue(weights, f);
    // A missing weight does not exclude a value; only a weight that is present and not above 0
    // does.
    return v != NoValue && std::isfinite(v) && (w == NoValue || w > 0) ? v : NoValue;
  };
  const int start = MTDataStart;
  for (int s = 0; s < stations.Length(); ++s) {
    tstation& st = stations[s];
    // Reset before the position test, so that a station left out holds no row numbers from an
    // earlier run. Slot 0 is used whichever mode is inverted.
    st.rhoIndex[0] = arofintM(nf, -1);
    st.phaseIndex[0] = arofintM(nf, -1);
    if (!extent || st.x < a || st.x > b) {
      outside.push_back(st.name.empty() ? std::to_string(s + 1) : st.name);
      continue;
    }
    for (int kind = 10; kind <= 11; ++kind)
      for (int f = 0; f < nf; ++f) {
        const bool rho = kind == 10;
        const auto at = [&](int m) {
          return rho ? value(st.rhoObserved[m], st.rhoWeights[m], f)
                     : value(st.phaseObserved[m], st.phaseWeights[m], f);
        };
        double v = NoValue;
        if (!eff) {
          // With both modes combined, a frequency needs a value in each. Resistivities are
          // averaged geometrically, 100 and 400 giving 200, and phases arithmetically, 40 and 50
          // giving 45.
          v = at(mode);
        } else if (at(0) != NoValue && at(1) != NoValue) {
          v = rho ? (at(0) > 0 && at(1) > 0 ? std::exp((std::log(at(0)) + std::log(at(1))) / 2)
                                            : NoValue)
                  : (at(0) + at(1)) / 2;
        }
        if (v == NoValue || (rho && !(v > 0))) continue;
        LayerDatum d;
        d.DataKind = kind;
        d.Observed = v;
        d.ObservedT = d.CalculatedT = rho ? std::log(v) : v;
        // A phase row gets pi / 180, about 0.0175, of the weight of a resistivity row.
        d.Weight = rho ? MT->Weight : MT->Weight * std::numbers::pi / 180;
        (rho ? st.rhoIndex[0] : st.phaseIndex[0])[f] = static_cast<int>(LayerData.size());
        // The row number was stored just before this append, when the size of LayerData was still
        // the index the new row receives.
        LayerData.push_back(d);
      }
  }
  if (!outside.empty())
    Note("MT stations beyond the ends of the layered model are left out of the inversion: " +
         Listed(outside) + ".");
  const int n = static_cast<int>(LayerData.size()) - start;
  if (n == 0) return LeaveOut(flags.MT, "MT");
  for (int d = start; d < start + n; ++d) {
    // The divisor is the number of resistivity and phase rows together; BaseWeight is copied only
    // after the division, so it holds the final starting weight.
    LayerData[d].Weight /= n;
    LayerData[d].BaseWeight = LayerData[d].Weight;
  }
}

// Copies the responses held by the stations and points into the rows, so the forward calculations
// must have run first. Only methods in runFlags_ are touched.
void LayeredInversion::UpdateMethodsData() {
  const int count = static_cast<int>(LayerData.size());
  if (runFlags_.TDEM && TEM && TEMModel) {
    const tem::arStationData& stations = TEM->TEMProfile.TEMStations;
    for (int k = 0; k < stations.Length(); ++k) {
      if (k >= static_cast<int>(TEMStationUsed.size()) || !TEMStationUsed[k]) continue;
      const tem::StationData& st = stations[k];
      for (int c = 0; c < 2; ++c)
        for (int l = 0; l < st.DataIndex[c].Length(); ++l)
          for (int t = 0; t < st.DataIndex[c][l].Length(); ++t) {
            const int index = TEMDataStart + st.DataIndex[c][l][t];
            // GravDataStart serves as the end of the TEM segment, so the gravity rows have to
            // follow the TEM rows directly. Rows without weight are skipped and keep their
            // starting values.
            if (st.DataIndex[c][l][t] < 0 || index >= GravDataStart || LayerData[index].Weight == 0)
              continue;
            LayerDatum& d = LayerData[index];
            d.Calculated = TableValue(st.CalculatedValues[c], l, t);
            const double u = TEMInversionUnits(d.DataKind, d.Calculated, TEMModel->TEMLinearZone);
            // A response that cannot be expressed in inversion units takes the observed value, so
            // the datum adds no residual instead of passing NoValue into the sums.
            d.CalculatedT = u == NoValue ? d.ObservedT : u;
          }
    }
  }
  if (GMStore && (runFlags_.Gravity || runFlags_.Magnetic)) {
    for (int kind = 0; kind <= 1; ++kind) {
      if (!(kind == 0 ? runFlags_.Gravity : runFlags_.Magnetic)) continue;
      arofdoubleM v;
      CollectGravMagData(kind, v);
      const int start = kind == 0 ? GravDataStart : MagDataStart;
      const double scale = kind == 0 ? GravityDataScale : MagneticDataScale;
      // The second condition keeps a longer list of values from running past the end of the data
      // vector.
      for (int k = 0; k < v.Length() && start + k < count; ++k) {
        LayerData[start + k].Calculated = v[k];
        LayerData[start + k].CalculatedT = v[k] * scale;
      }
    }
  }
  if (MT && runFlags_.MT)
    for (const tstation& st : MT->Stations)
      for (int kind = 0; kind <= 1; ++kind) {
        const arofintM& rows = kind == 0 ? st.rhoIndex[0] : st.phaseIndex[0];
        const arofdoubleM& values = kind == 0 ? st.rhoCalculated[0] : st.phaseCalculated[0];
        for (int f = 0; f < rows.Length(); ++f) {
          // Rows of -1 mark frequencies without a datum and fall below MTDataStart.
          if (rows[f] < MTDataStart || rows[f] >= count) continue;
          LayerDatum& d = LayerData[rows[f]];
          const double v = ArrayValue(values, f);
          // An unusable response leaves the row's previous calculated value in place, unlike the
          // TEM branch, which falls back to the observed one.
          if (v == NoValue || !std::isfinite(v) || (kind == 0 && !(v > 0))) continue;
          d.Calculated = v;
          d.CalculatedT = kind == 0 ? std::log(v) : v;
        }
      }
}

}  // namespace qv
