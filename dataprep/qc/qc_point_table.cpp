/*
 * Turns the data set into a flat table with one row per receiver, and writes edits in that table
 * back to the data set. Rows carry no link to their record: BuildPointTable, ForEachRow and
 * RecordOfRow all count the receivers source by source, so the data set must keep its order and
 * receiver counts while the table is in use. ApplyToDataSet writes values, marks and weights back,
 * while RemoveFromDataSet blanks marked readings. ObservedValue and CalculatedValue derive the
 * number for the chosen data kind from a row.
 */
#include "dataprep/qc/qc_point_table.h"

#include <cmath>

#include "dataprep/qc/qc_geometry.h"
#include "dataprep/record_geometry.h"
#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {

namespace {

// An index past the end of an array yields NoValue, because the arrays of a source need not be as
// long as its receiver count.
double At(const arofdoubleM& values, int k) {
  return k >= 0 && k < values.Length() ? values[k] : NoValue;
}
int IndexAt(const arofintM& values, int k) {
  return k >= 0 && k < values.Length() ? values[k] : NoElectrode;
}
void Put(arofdoubleM& values, int k, double v) {
  if (k >= 0 && k < values.Length()) values[k] = v;
}

// The input holds the address of the electrodes, not a copy, so it must not outlive the state.
QcGeometryInput GeometryInput(const MainState& state) {
  QcGeometryInput in;
  in.electrodes = &state.data.Electrodes;
  in.boreholeSurvey = state.flags.BoreholeSurvey;
  in.mn21 = state.prep.MN21;
  in.am21 = state.prep.AM21;
  return in;
}

// Visits every receiver with the row that belongs to it, while rows are left.
template <typename F>
void ForEachRow(const QcState& qc, MainState& state, F&& f) {
  // The row counter runs on across sources. With 3 receivers in source 0 and 2 in source 1,
  // receiver 0 of source 1 gets row 3.
  size_t r = 0;
  for (int s = 0; s < state.data.Sources.Length(); ++s) {
    source& src = state.data.Sources[s];
    for (int k = 0; k < ReceiverCount(src); ++k, ++r) {
      // When the table is shorter than the data set, the remaining readings stay untouched.
      if (r >= qc.PointTable.size()) return;
      f(src, k, qc.PointTable[r]);
    }
  }
}

}  // namespace

// The group lists are emptied first because their sizes are used further down, and groups of an
// earlier table would distort them.
void BuildPointTable(QcState& qc, const MainState& state) {
  qc.ReciprocityErrors.clear();
  qc.LevelGroups.clear();
  qc.SourceGroups.clear();
  qc.ReceiverGroups.clear();
  qc.SymmetricGroups.clear();
  qc.PointTable.clear();
  qc.HasIP = state.raw.HasIP;
  const QcGeometryInput geometry = GeometryInput(state);

  for (int s = 0; s < state.data.Sources.Length(); ++s) {
    // Resistivity layout: R and rho_a in the working slots, eta in the stored twin.
    const source& src = state.data.Sources[s];
    for (int k = 0; k < ReceiverCount(src); ++k) {
      QcRow row{};
      row[qccol::Row] = static_cast<double>(qc.PointTable.size());
      row[qccol::A] = src.aIndex;
      row[qccol::B] = src.bIndex;
      row[qccol::M] = IndexAt(src.mIndex, k);
      row[qccol::N] = IndexAt(src.nIndex, k);
      row[qccol::Resistance] = At(src.resObs, k);
      row[qccol::Rho] = At(src.appObs, k);
      row[qccol::Eta] = qc.HasIP ? At(src.appObsAlt, k) : 0.0;
      row[qccol::Weight] = At(src.weight, k);
      row[qccol::ResistanceCalc] = At(src.dvCalc, k);
      row[qccol::RhoCalc] = At(src.appCalc, k);
      row[qccol::EtaCalc] = qc.HasIP ? At(src.appCalcAlt, k) : 0.0;
      row[qccol::Current] = NoValue;
      // Marked is the starting state, so a reading without a receiver entry counts as inactive.
      row[qccol::ResMark] = 1.0;
      row[qccol::IpMark] = 1.0;
      if (k < src.receivers.Length()) {
        const grpar& rec = src.receivers[k];
        row[qccol::Kind] = rec.arrayKind;
        row[qccol::MN] = rec.receiverDipole;
        row[qccol::Spacing] = rec.spacing;
        row[qccol::Current] = rec.current;
        row[qccol::AbsRecordFactor] = std::abs(rec.geomFactor);
        row[qccol::ResMark] = rec.activeRes ? 0.0 : 1.0;
        // A reading switched off for resistivity is marked for IP as well, even if its own IP flag
        // is on.
        row[qccol::IpMark] = rec.activeRes && rec.activeIP ? 0.0 : 1.0;
      }
      qc.PointTable.push_back(row);
    }
  }

  qc.KindsPresent.fill(false);
  for (QcRow& row : qc.PointTable) {
    ComputeRowGeometry(qc, geometry, row);
    const int slot = QcKindSlot(static_cast<int>(row[qccol::Kind]));
    if (slot >= 0) qc.KindsPresent[static_cast<size_t>(slot)] = true;
  }

  // Stays at 1e30 when no row has a dipole longer than 0.1.
  qc.MinDipoleLength = 1e30;
  for (const QcRow& row : qc.PointTable)
    if (row[qccol::MN] > 0.1 && row[qccol::MN] < qc.MinDipoleLength)
      qc.MinDipoleLength = row[qccol::MN];

  // The group counts are known only after the geometry loop has run over every row, so the shift
  // factors cannot be computed earlier.
  qc.SourceShiftFactors =
      ComputeShiftFactors(qc, qccol::SourceGroup, static_cast<int>(qc.SourceGroups.size()));
  qc.ReceiverShiftFactors =
      ComputeShiftFactors(qc, qccol::ReceiverGroup, static_cast<int>(qc.ReceiverGroups.size()));

  qc.PlotKindAvailable.fill(false);
  qc.PlotKindAvailable[qcplot::RG] = true;
  qc.PlotKindAvailable[qcplot::Misfit] = true;
  const double n = static_cast<double>(qc.PointTable.size());
  // Average number of rows per group, 0 without groups to avoid a division by zero. 40 rows in 8
  // levels give 5, enough for the level plot; 40 rows in 10 levels give exactly 4, which is not.
  auto perGroup = [n](const QcGroupList& groups) {
    return groups.empty() ? 0.0 : n / static_cast<double>(groups.size());
  };
  qc.PlotKindAvailable[qcplot::IsoPsz] = perGroup(qc.LevelGroups) > 4;
  qc.PlotKindAvailable[qcplot::IsoAB] = qc.PlotKindAvailable[qcplot::IsoABCentered] =
      perGroup(qc.SourceGroups) > 4;
  qc.PlotKindAvailable[qcplot::IsoMN] = qc.PlotKindAvailable[qcplot::IsoMNCentered] =
      perGroup(qc.ReceiverGroups) > 2;

  // The carried-over plot kind may not suit the new data. The search ends with a usable kind
  // because the R-G and misfit plots are available for any table.
  if (!PlotKindEnabled(qc, qc.PlotKind))
    for (int p = 0; p < 7; ++p)
      if (qc.PlotKindAvailable[static_cast<size_t>(p)]) {
        SelectPlotKind(qc, p);
        break;
      }
  if (!qc.HasIP && qc.DataKind == qcdata::Eta) qc.DataKind = qcdata::NormedResistance;
}

bool PlotKindEnabled(const QcState& qc, int plotKind) {
  if (plotKind >= 0 && plotKind < 7) return qc.PlotKindAvailable[static_cast<size_t>(plotKind)];
  if (plotKind == qcplot::Symmetric || plotKind == qcplot::SymmetricCentered)
    return qc.KindsPresent[static_cast<size_t>(QcKindSlot(arraykind::Symmetric))];
  return false;
}

// Only the range is tested here; whether the kind can be chosen now is for the caller to ask
// through PlotKindEnabled.
void SelectPlotKind(QcState& qc, int plotKind) {
  if (plotKind < 0 || plotKind > qcplot::SymmetricCentered) return;
  qc.PlotKind = plotKind;
  if (plotKind == qcplot::RG && qc.DataKind == qcdata::NormedResistance)
    qc.DataKind = qcdata::Resistance;
}

void SelectDataKind(QcState& qc, int dataKind) {
  if (dataKind < 0 || dataKind > qcdata::Current) return;
  qc.DataKind = dataKind == qcdata::Eta && !qc.HasIP ? qcdata::NormedResistance : dataKind;
}

// Reverses the mark convention of BuildPointTable: a mark of exactly 0 makes the reading active,
// any other value makes it inactive.
void ApplyToDataSet(const QcState& qc, MainState& state) {
  const bool hasIP = state.raw.HasIP;
  ForEachRow(qc, state, [hasIP](source& src, int k, const QcRow& row) {
    if (k < src.receivers.Length()) {
      src.receivers[k].activeRes = row[qccol::ResMark] == 0.0;
      src.receivers[k].activeIP = row[qccol::IpMark] == 0.0;
    }
    const RecordValues v = RecordValueSlots(src, k, 0);
    if (v.Rho) *v.Rho = row[qccol::Rho];
    if (v.R) *v.R = row[qccol::Resistance];
    if (hasIP) {
      if (v.Eta) *v.Eta = row[qccol::Eta];
      // The corrected resistance is derived from both numbers, and NoValue would enter the formula
      // as an ordinary number.
      if (v.REta && row[qccol::Eta] != NoValue && row[qccol::Resistance] != NoValue)
        *v.REta = IpCorrectedResistance(row[qccol::Resistance], row[qccol::Eta]);
    }
    Put(src.weight, k, row[qccol::Weight]);
  });
}

void RemoveFromDataSet(const QcState& qc, MainState& state, bool removeRhoIp,
                       bool removeAllIpChannels) {
  const bool hasIP = state.raw.HasIP;
  // Channel values are blanked only if the first channel in the list has kind 2 or higher, and
  // then only for readings that lose their IP values below.
  const bool ipChannels = removeAllIpChannels && state.raw.ChannelList.Length() > 0 &&
                          state.raw.ChannelList[0].Kind >= 2;
  ForEachRow(qc, state, [&](source& src, int k, const QcRow& row) {
    const RecordValues v = RecordValueSlots(src, k, 0);
    const bool resMarked = row[qccol::ResMark] != 0.0;
    if (resMarked) {
      if (v.Rho) *v.Rho = NoValue;
      if (v.R) *v.R = NoValue;
    }
    // Without removeRhoIp a reading marked for resistivity alone loses R and rho_a but keeps its
    // eta.
    if (hasIP && (row[qccol::IpMark] != 0.0 || (removeRhoIp && resMarked))) {
      if (v.Eta) *v.Eta = NoValue;
      if (v.REta) *v.REta = NoValue;
      if (ipChannels && k < src.receivers.Length()) {
        arofdoubleM& channels = src.receivers[k].channels;
        for (int c = 0; c < channels.Length(); ++c) channels[c] = NoValue;
      }
    }
    // Weights are written for marked and unmarked rows alike. Edited values of unmarked rows are
    // not written here, unlike in ApplyToDataSet.
    Put(src.weight, k, row[qccol::Weight]);
  });
}

double ObservedValue(const QcState& qc, const QcRow& row) {
  const double r = row[qccol::Resistance], i = row[qccol::Current];
  switch (qc.DataKind) {
    case qcdata::NormedResistance:
      // R = 2 with MN = 10 and AB = 20 gives 0.01. A dipole length of 0 gives a result that is not
      // finite, which callers have to filter as FillPseudosections does.
      return r == NoValue ? NoValue : r / (row[qccol::MN] * row[qccol::AB]);
    case qcdata::Resistance:
      return r;
    case qcdata::Rho:
      return row[qccol::Rho];
    case qcdata::Eta:
      return row[qccol::Eta];
    case qcdata::Voltage:
      return r == NoValue || i == NoValue ? NoValue : r * i;
    case qcdata::Current:
      // The current counts as missing when the reading has no resistance, so blanked readings
      // vanish from this view too.
      return r == NoValue || i == NoValue ? NoValue : i;
    default:
      return NoValue;
  }
}

double CalculatedValue(const QcState& qc, const QcRow& row) {
  const double rc = row[qccol::ResistanceCalc], i = row[qccol::Current];
  switch (qc.DataKind) {
    case qcdata::NormedResistance:
      return rc == NoValue ? NoValue : rc / row[qccol::MN] / row[qccol::AB];
    case qcdata::Resistance:
      return rc;
    case qcdata::Rho:
      return row[qccol::RhoCalc];
    case qcdata::Eta:
      return row[qccol::EtaCalc];
    case qcdata::Voltage:
      // Also requires the observed resistance, so a calculated voltage exists only where an
      // observed one does. The current has no calculated counterpart and falls to the default.
      return rc == NoValue || i == NoValue || row[qccol::Resistance] == NoValue ? NoValue : rc * i;
    default:
      return NoValue;
  }
}

std::pair<int, int> RecordOfRow(const MainState& state, int row) {
  if (row < 0) return {-1, -1};
  // Subtracts whole sources until the rest fits into one. With 3 and 2 receivers, row 4 leaves 1
  // after source 0 and gives (1, 1); row 5 is outside.
  int left = row;
  for (int s = 0; s < state.data.Sources.Length(); ++s) {
    const int n = ReceiverCount(state.data.Sources[s]);
    if (left < n) return {s, left};
    left -= n;
  }
  return {-1, -1};
}

}  // namespace qv
