/*
 * Turns the raw data table into source records: consecutive rows with the same current electrodes
 * form one source, and each row becomes one of its receivers. Electrode indices are looked up in
 * the electrode list of the state, which must therefore be filled before the records are built.
 * The other two entry points work on existing records, one keeping a copy of the values as loaded,
 * the other filling in missing weights and raising negative ones to 0.
 */
#include "dataprep/source_records.h"

#include <cmath>

#include "dataprep/record_mask.h"
#include "state/main_state.h"

namespace qv {

namespace {

// A crossline coordinate as stored in the records: to a multiple of 0.01.
double RoundY(double y) {
  // Rounding could turn the missing marker into a number that no longer equals NoValue, so it
  // passes through untouched. An ordinary 12.346 becomes 12.35.
  if (y == NoValue || !std::isfinite(y)) return y;
  return std::nearbyint(y * 100.0) / 100.0;
}

double CellOr(const arofdoubleM& row, int column, double fallback) {
  return column < row.Length() ? row[column] : fallback;
}

// Coordinates are compared exactly, without a tolerance. The remote bits of the two current slots
// must agree too, so a remote electrode never shares a run with an ordinary one at the same
// coordinates.
bool SameRun(const arofdoubleM& a, RemoteSlotMask ma, const arofdoubleM& b, RemoteSlotMask mb) {
  constexpr RemoteSlotMask kCurrentSlots = 0b11;
  return a[kC1] == b[kC1] && a[kC2] == b[kC2] &&
         a[rawcol::FirstZ + kC1] == b[rawcol::FirstZ + kC1] &&
         a[rawcol::FirstZ + kC2] == b[rawcol::FirstZ + kC2] &&
         (ma & kCurrentSlots) == (mb & kCurrentSlots);
}

source EmptySource(int n, bool hasIP) {
  source s;
  for (arofintM* a : {&s.mIndex, &s.nIndex}) a->SetLength(n);
  for (arofdoubleM* a :
       {&s.mX, &s.nX, &s.mY, &s.nY, &s.mYSave, &s.nYSave, &s.mZ, &s.nZ, &s.sumA, &s.sumB, &s.resObs,
        &s.dvCalc, &s.appObs, &s.appCalc, &s.weight, &s.work1, &s.work2})
    a->SetLength(n);
  s.appCalc = arofdoubleM(n, NoValue);
  // Without IP these arrays stay empty; KeepLoadedValues recognises that by the length of
  // appObsAlt.
  if (hasIP) {
    s.resObsAlt = arofdoubleM(n, NoValue);
    s.dvCalcAlt = arofdoubleM(n);
    s.appObsAlt = arofdoubleM(n);
    s.appCalcAlt = arofdoubleM(n, NoValue);
  }
  s.receivers.SetLength(n);
  return s;
}

// Writes into arrays that EmptySource has already sized, so r must be below the n given there.
void FillReceiver(source& s, int r, const arofdoubleM& row, int channelCount, bool hasIP) {
  grpar& g = s.receivers[r];
  g.activeRes = true;
  g.activeIP = true;
  g.pseudoDepth = NoValue;
  s.weight[r] = row[rawcol::Weight];
  g.ipWeight = row[rawcol::IPWeight];
  s.appObs[r] = row[rawcol::ApparentResistivity];
  s.resObs[r] = row[rawcol::Resistance];
  g.current = CellOr(row, rawcol::Current, NoValue);
  g.selfPotential = CellOr(row, rawcol::SelfPotential, NoValue);
  s.mX[r] = row[kP1];
  s.nX[r] = row[kP2];
  s.mY[r] = RoundY(row[rawcol::FirstY + kP1]);
  s.nY[r] = RoundY(row[rawcol::FirstY + kP2]);
  s.mZ[r] = row[rawcol::FirstZ + kP1];
  s.nZ[r] = row[rawcol::FirstZ + kP2];

  // Rows that end before the first channel column leave the channel arrays unset; a row that has
  // only some channels reads 0 for the rest.
  if (row.Length() > rawcol::FirstChannel) {
    g.channels = arofdoubleM(channelCount);
    g.channelsCalc = arofdoubleM(channelCount, NoValue);
    g.channelWeights = arofdoubleM(channelCount, 1.0);
    for (int k = 0; k < channelCount; ++k)
      g.channels[k] = CellOr(row, rawcol::FirstChannel + k, 0.0);
    g.channelsRead = g.channels.Clone();
  }
  if (hasIP) {
    s.appObsAlt[r] = row[rawcol::Chargeability];
    s.resObsAlt[r] = NoValue;
  }
}

}  // namespace

void BuildSourceRecords(MainState& st, const std::vector<RemoteSlotMask>& remoteSlots) {
  const ararofdoubleM& table = st.raw.RawDataTable;
  const int rows = table.Length();
  const bool hasIP = st.raw.HasIP;
  const int channelCount = st.raw.ChannelList.Length();
  // Rows beyond the end of remoteSlots count as having no remote electrode, so an empty vector is
  // accepted.
  auto maskOf = [&](int row) {
    return static_cast<std::size_t>(row) < remoteSlots.size() ? remoteSlots[row] : 0;
  };

  // Runs of rows with the same current electrodes.
  std::vector<int> runStart;
  for (int i = 0; i < rows; ++i)
    if (i == 0 || !SameRun(table[i - 1], maskOf(i - 1), table[i], maskOf(i))) runStart.push_back(i);
  // The closing entry lets each run end where the next begins: five rows split after the third
  // give {0, 3, 5}, two sources. An empty table gives {0} and no source.
  runStart.push_back(rows);
  const int sourceCount = static_cast<int>(runStart.size()) - 1;

  st.view.IsoGraphsEnabled = true;
  // Applies when the average number of receivers rounds to 1: 14 rows in 10 sources do, 16 rows do
  // not. The count is tested first to avoid dividing by zero.
  if (sourceCount > 0 && std::nearbyint(static_cast<double>(rows) / sourceCount) <= 1.1) {
    st.view.GraphicsType = 1;
    st.view.IsoGraphsEnabled = false;
  }

  const elecarray& electrodes = st.data.Electrodes;
  auto find = [&](double x, double z, double y, int row, int slot) {
    const bool remote = (maskOf(row) >> slot) & 1u;
    return FindSlotElectrode(electrodes, x, z, ElectrodeTolerance, y, remote);
  };

  Asource sources(sourceCount);
  for (int si = 0; si < sourceCount; ++si) {
    const int first = runStart[si];
    const int n = runStart[si + 1] - first;
    source s = EmptySource(n, hasIP);
    const arofdoubleM& head = table[first];
    s.aX = head[kC1];
    s.bX = head[kC2];
    s.aY = RoundY(head[rawcol::FirstY + kC1]);
    s.bY = RoundY(head[rawcol::FirstY + kC2]);
    s.aZ = head[rawcol::FirstZ + kC1];
    s.bZ = head[rawcol::FirstZ + kC2];
    s.aIndex = find(s.aX, s.aZ, s.aY, first, kC1);
    s.bIndex = find(s.bX, s.bZ, s.bY, first, kC2);
    for (int r = 0; r < n; ++r) {
      // Must come before the lookups below, which read the coordinates it stores. The remote flag
      // is taken from the receiver's own table row, first + r.
      FillReceiver(s, r, table[first + r], channelCount, hasIP);
      s.mIndex[r] = find(s.mX[r], s.mZ[r], s.mY[r], first + r, kP1);
      s.nIndex[r] = find(s.nX[r], s.nZ[r], s.nY[r], first + r, kP2);
      // Kept as read, but no model gives it a potential difference: it is neither shown
      // nor fitted (the inversion mask keeps it out whatever its flags say later).
      if (HasCoincidentElectrodes(s, r)) s.receivers[r].activeRes = s.receivers[r].activeIP = false;
    }
    sources[si] = s;
  }
  st.data.Sources = sources;
}

void KeepLoadedValues(MainState& st) {
  bool anyChargeability = false;
  for (source& s : st.data.Sources) {
    const bool hasEta = s.appObsAlt.Length() == s.receivers.Length();
    for (int r = 0; r < s.receivers.Length(); ++r) {
      grpar& g = s.receivers[r];
      g.channelsRead = g.channels.Clone();
      g.resRead = r < s.resObs.Length() ? s.resObs[r] : NoValue;
      g.etaRead = hasEta ? s.appObsAlt[r] : NoValue;
      anyChargeability |= hasEta && s.appObsAlt[r] != NoValue;
    }
  }
  // HasIP now follows the values themselves: chargeabilities that are all NoValue turn it off.
  if (st.flags.HasData) st.raw.HasIP = anyChargeability;
}

void RepairWeights(Asource& sources) {
  for (source& s : sources)
    for (int r = 0; r < s.receivers.Length() && r < s.weight.Length(); ++r) {
      double& w = s.weight[r];
      // The marker is replaced before the sign test, so a missing weight becomes 1 whatever the
      // marker's sign.
      if (w == NoValue) w = 1.0;
      if (w < 0) w = 0.0;
      double& ipw = s.receivers[r].ipWeight;
      // Runs after w is repaired because it copies it: a missing w with an IP weight of 0 gives 1
      // for both. An IP weight of 0 counts as not set.
      if (ipw == NoValue || ipw == 0.0) ipw = w;
    }
}

}  // namespace qv
