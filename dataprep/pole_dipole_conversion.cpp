#include "dataprep/pole_dipole_conversion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dataprep/prepare_data.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

// A pole-dipole record: one current electrode, the other at infinity, and a dipole.
struct PoleDipole {
  int current = NoElectrode;
  int m = NoElectrode;
  int n = NoElectrode;
  double resistance = NoValue;
  double chargeability = NoValue;
};

bool ValidIndex(const elecarray& electrodes, int e) {
  return e >= 0 && e < electrodes.Length();
}

// The record's electrodes and values when it is a pole-dipole record on existing
// electrodes; false otherwise.
bool AsPoleDipole(const SurveyData& data, const source& s, int j, int paramMode, PoleDipole& out) {
  const bool aOnly = s.aIndex != NoElectrode && s.bIndex == NoElectrode;
  const bool bOnly = s.aIndex == NoElectrode && s.bIndex != NoElectrode;
  if (!aOnly && !bOnly) return false;
  if (j >= s.mIndex.Length() || j >= s.nIndex.Length()) return false;
  out.current = aOnly ? s.aIndex : s.bIndex;
  out.m = s.mIndex[j];
  out.n = s.nIndex[j];
  const elecarray& e = data.Electrodes;
  if (!ValidIndex(e, out.current) || !ValidIndex(e, out.m) || !ValidIndex(e, out.n)) return false;
  // Resistivity layout: the resistance and the chargeability sit in the other slots
  // while polarizability is active.
  const bool ip = paramMode == 1;
  const arofdoubleM& res = ip ? s.resObsAlt : s.resObs;
  const arofdoubleM& eta = ip ? s.appObs : s.appObsAlt;
  out.resistance = j < res.Length() ? res[j] : NoValue;
  out.chargeability = j < eta.Length() ? eta[j] : NoValue;
  return true;
}

// Along-surface positions of the dipole, ascending.
std::pair<double, double> DipoleSpan(const elecarray& e, const PoleDipole& r) {
  const double a = e[r.m].xRead, b = e[r.n].xRead;
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

ararofdoubleM PairPoleDipoleRecords(const SurveyData& data, int paramMode, bool hasIP, bool sum) {
  const elecarray& e = data.Electrodes;
  ararofdoubleM rows;
  PoleDipole fwd, rev;
  for (const source& s : data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      if (!AsPoleDipole(data, s, j, paramMode, fwd)) continue;
      const double d = e[fwd.current].xRead;
      const auto [m1, m2] = DipoleSpan(e, fwd);
      if (!(d < m1)) continue;
      bool found = false;
      for (const source& t : data.Sources) {
        for (int k = 0; k < ReceiverCount(t) && !found; ++k) {
          if (!AsPoleDipole(data, t, k, paramMode, rev)) continue;
          const double dr = e[rev.current].xRead;
          const auto [r1, r2] = DipoleSpan(e, rev);
          // The forward distance may exceed the reverse one by less than 0.001; a
          // longer reverse distance is accepted (no absolute value of the difference).
          found = dr > r2 && r1 == m1 && r2 == m2 && std::abs(d - m1) - std::abs(dr - r2) < 0.001;
        }
        if (found) break;
      }
      if (!found) continue;
      arofdoubleM row(RawRowBaseWidth, NoValue);
      row[rawcol::C1] = e[fwd.current].x;
      row[rawcol::C2] = e[rev.current].x;
      row[rawcol::P1] = e[fwd.m].x;
      row[rawcol::P2] = e[fwd.n].x;
      row[rawcol::Weight] = 1.0;
      if (fwd.resistance != NoValue && rev.resistance != NoValue)
        row[rawcol::Resistance] =
            sum ? fwd.resistance + rev.resistance : fwd.resistance - rev.resistance;
      if (hasIP && fwd.chargeability != NoValue && rev.chargeability != NoValue)
        row[rawcol::Chargeability] = (fwd.chargeability + rev.chargeability) / 2.0;
      rows.Append(row);
    }
  return rows;
}

bool Converttoschlum(MainState& state, PrepareHost& host, bool sum) {
  ararofdoubleM rows =
      PairPoleDipoleRecords(state.data, state.view.ParamMode, state.raw.HasIP, sum);
  if (rows.IsEmpty()) {
    platform::ShowMessage("No data");
    return false;
  }
  RawImport& raw = state.raw;
  raw.RawDataTable = std::move(rows);
  if (!sum) {
    raw.NTermSign = -1;
    raw.SignedResistance = true;
    state.display.DataType = 1;
  }
  raw.TopoSlopeDistances = false;
  raw.TopoReferencePoint.x = NoValue;
  raw.ChannelList = arofchannelM();
  // The new rows hold ordinary line electrodes only: a remote mark of a column would
  // send the reverse current electrodes of C2 to infinity.
  raw.RemoteElectrodes = {false, false, false, false};
  PrepareData(state, host, false, true);
  state.flags.ModelChanged = true;
  return true;
}

}  // namespace qv
