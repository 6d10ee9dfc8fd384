/*
 * Turns the bytes of a task into a filled state and refuses it unless its parts fit together.
 * Reading comes first and follows the shared item list; the checks then run over the finished
 * state, from grids to tables, data and filter. That order matters, because later checks index and
 * multiply with sizes that earlier ones have bounded. Every failed check here ends in a TaskError,
 * and the first one found is the one reported.
 */
#include "engines64/td_task_reader.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engines64/td_task_items.h"
#include "numeric/exchange_codec.h"

namespace qv::engine64::td {

namespace {

void ReadItems(ExchangeReader& r, StateTD& st) {
  TDTaskReading io(r);
  TransferTaskItemsTD(io, st);
  // Values left over mean that the file and the item list disagree on the layout, so a surplus is
  // refused even though all items were filled.
  if (!r.AtEnd()) {
    r.SetContext("after item 62");
    r.Fail("the file goes on for " + std::to_string(r.ValuesLeft()) + " more values");
  }
}

// It never returns, so code after a failed check may rely on the condition that was tested.
[[noreturn]] void Refuse(const std::string& what) {
  throw TaskError("The task is inconsistent: " + what + ".");
}

// With a count of 4 the indexes 0 to 3 pass. The value -1 passes only where absence is allowed;
// other negative values are refused in either case.
void CheckIndex(int i, int count, bool allowAbsent, const std::string& what) {
  if ((allowAbsent && i == -1) || (i >= 0 && i < count)) return;
  Refuse(what + " " + std::to_string(i) + " is outside 0 .. " + std::to_string(count - 1));
}

// Messages count records from 1, while the list is indexed from 0.
std::string RecordText(int i) {
  return "record " + std::to_string(i + 1);
}

void CheckGrids(const StateTD& st) {
  const int cols = st.RhoGrid.Length();
  // The column count is tested first, since RhoGrid[0] exists only when there is a column. The
  // first column then sets the row count that all four grids must share.
  if (cols == 0 || st.RhoGrid[0].Length() == 0) Refuse("the resistivity grid is empty");
  const int rows = st.RhoGrid[0].Length();
  const ararofdoubleM* grids[] = {&st.RhoGrid, &st.ChargeabilityGrid, &st.TauGrid,
                                  &st.ExponentGrid};
  for (const ararofdoubleM* g : grids) {
    if (g->Length() != cols) Refuse("the four model grids differ in their number of columns");
    for (const arofdoubleM& c : *g)
      if (c.Length() != rows) Refuse("the model grids' columns differ in their number of rows");
  }
  // The inversion works on logarithms: an inverted kind's values must lie where they exist
  // (chargeability above -0.001, the others above 0).
  static const char* const kinds[kKindCount] = {"resistivity", "chargeability", "time constant",
                                                "exponent"};
  for (int k = 0; k < kKindCount; ++k) {
    if (!st.InvertKind[k]) continue;
    // The bound itself is refused too: a chargeability of exactly -0.001 would become the
    // logarithm of 0 after its shift by 0.001. Kinds that are not inverted may hold any value.
    const double floor = k == KindCharge ? -0.001 : 0.0;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r)
        if ((*grids[k])[c][r] <= floor)
          Refuse(std::string("the ") + kinds[k] + " of grid column " + std::to_string(c + 1) +
                 ", row " + std::to_string(r + 1) + " cannot be inverted on a logarithmic scale");
  }
  // The cell map is stored as [row][column], the reverse of the model grids, so its outer length
  // is compared with rows and its inner lengths with cols.
  if (st.CellParam.Length() != rows) Refuse("the cell map does not have one row per grid row");
  for (const arofintM& row : st.CellParam)
    if (row.Length() != cols) Refuse("the cell map does not have one entry per grid column");
  if (st.MeshX.Length() < 2 || st.MeshZ.Length() < 2)
    Refuse("the mesh has fewer than two node columns or rows");
  // The band system holds MeshNZ + 2 complex entries per node.
  const long long nodes = static_cast<long long>(st.MeshX.Length()) * st.MeshZ.Length();
  // The limit is 2^28 = 268,435,456 entries. A mesh of 1000 by 100 nodes needs 100,000 * 102 =
  // 10.2 million and passes; 20,000 by 120 needs 2.4 million * 122 = 292.8 million and is refused.
  // The 64-bit product keeps the test itself from overflowing.
  if (nodes * (st.MeshZ.Length() + 2) > (1LL << 28))
    Refuse("the mesh of " + std::to_string(nodes) + " nodes is too large for its band system");
  if (st.MeshTopo.Length() != st.MeshX.Length())
    Refuse("the surface elevations do not match the mesh's node columns");
  if (st.ModelZ.IsEmpty() || st.ModelZ[st.ModelZ.High()] == 0)
    Refuse("the model's last depth is missing or 0");
  if (st.CellColumnOffset < 0 || st.CellColumnOffset >= st.MeshX.Length())
    Refuse("the cell column offset lies outside the mesh");
  if (st.TopRowsCut < 0 || st.TopRowsCut > rows) Refuse("the top rows cut exceeds the grid");
  if (st.BottomRowsCut < 0 || st.BottomRowsCut > rows)
    Refuse("the bottom rows cut exceeds the grid");
  if (st.WholeModel) {
    // Half the surplus of mesh columns lies on each side. With 61 mesh and 41 model positions the
    // pad is 10, so the grid needs at least 20 columns. An odd surplus rounds up: 5 gives 3 per
    // side.
    const int pad = static_cast<int>(std::lround((st.MeshX.Length() - st.ModelX.Length()) * 0.5));
    if (pad < 0 || 2 * pad > cols) Refuse("the padding columns exceed the grid");
  }
}

void CheckTables(const StateTD& st) {
  const int windows = st.WindowTimes.Length();
  const int freqs = st.AngularFrequencies.Length();
  if (freqs == 0) Refuse("there are no frequencies");
  if (st.WindowWeights.Length() != windows)
    Refuse("the window weights have not one row per window");
  for (const arofdoubleM& w : st.WindowWeights)
    if (w.Length() != freqs) Refuse("a row of window weights has not one value per frequency");
  // The first channel alone decides whether this applies; kinds 4 and 5, amplitude and phase, need
  // one channel for each value row.
  if (!st.ChannelList.IsEmpty() && st.ChannelList[0].Kind > 3 && st.ChannelList.Length() != windows)
    Refuse("the frequency-domain channels do not match the value rows");
  if (st.Wavenumbers.IsEmpty()) Refuse("there are no wavenumbers");
  if (st.WavenumberCount < 1 || st.WavenumberCount > st.Wavenumbers.Length())
    Refuse("the wavenumber count is not 1 .. the number of wavenumbers");
  if (st.WavenumberWeights.IsEmpty()) Refuse("there are no wavenumber weights");
  // Longer rows are accepted; only a row too short to cover every wavenumber is refused.
  for (const arofdoubleM& w : st.WavenumberWeights)
    if (w.Length() < st.Wavenumbers.Length())
      Refuse("a row of wavenumber weights is shorter than the wavenumbers");
  // Negative offsets pass, since they select the linear scale in the data transform. NaN,
  // infinity, 0 and the no-value marker do not.
  if (!std::isfinite(st.IPDataOffset) || st.IPDataOffset == 0 || st.IPDataOffset == kNoValue)
    Refuse("the IP data offset must be a finite value other than 0");
  if (st.CurrentKind < 0 || st.CurrentKind >= kKindCount) Refuse("the current kind is not 0 .. 3");
  // A fixed smoothing factor is divided by it after every iteration.
  if (!st.OptimizeSmoothing && !(st.SmoothingDecrease > 0 && std::isfinite(st.SmoothingDecrease)))
    Refuse(
        "the decrease of the smoothing factor (item 49) must be a positive number with a "
        "fixed smoothing factor");
  // Absolute limits of an inverted kind must leave room between them (negative ones are
  // relative to the start value and always do).
  static const char* const kinds[kKindCount] = {"resistivity", "chargeability", "time constant",
                                                "exponent"};
  for (int k = 0; k < kKindCount; ++k) {
    if (!st.InvertKind[k]) continue;
    const double lo = st.KindLimits[k][0], hi = st.KindLimits[k][1];
    // Limits of 10 and 10, or 10 and 5, are refused; -1 and 5 pass, because one negative limit is
    // enough to skip the order test.
    if (!std::isfinite(lo) || !std::isfinite(hi) || (lo >= 0 && hi >= 0 && hi <= lo))
      Refuse(std::string("the ") + kinds[k] + " limits are not a range");
  }
}

void CheckData(const StateTD& st) {
  const int electrodes = st.ElectrodeList.Length();
  for (int e = 0; e < electrodes; ++e)
    for (const NodeWeight& w : st.ElectrodeList[e].NodeWeights)
      CheckIndex(w.Node, st.MeshX.Length() * st.MeshZ.Length(), false,
                 "electrode " + std::to_string(e + 1) + ": node");
  const int classes = st.WavenumberWeights.Length();
  const int rowLength = st.WindowTimes.Length();
  bool anyCurrent = false;
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    const Source& s = st.SourceList[i];
    const std::string rec = RecordText(i);
    CheckIndex(s.AElectrode, electrodes, false, rec + ": electrode A");
    CheckIndex(s.BElectrode, electrodes, true, rec + ": electrode B");
    anyCurrent = true;
    // The M electrodes set the receiver count. The other arrays must match it before the loop
    // below indexes them with k.
    const int m = s.ReceiverCount();
    if (s.NElectrodes.Length() != m || s.ObsDC.Length() != m || s.Weights.Length() != m ||
        s.Active.Length() != m || s.ObsWindows.Length() != m)
      Refuse(rec + ": the receiver arrays differ in length");
    for (int k = 0; k < m; ++k) {
      const std::string rc = rec + ", receiver " + std::to_string(k + 1);
      CheckIndex(s.MElectrodes[k], electrodes, false, rc + ": electrode M");
      CheckIndex(s.NElectrodes[k], electrodes, true, rc + ": electrode N");
      if (s.ObsWindows[k].Length() != rowLength)
        Refuse(rc + ": " + std::to_string(s.ObsWindows[k].Length()) + " window values, " +
               std::to_string(rowLength) + " expected");
      // All four classes must be valid rows, even those of a pair whose B or N electrode is
      // absent.
      for (int c : {s.RowAM[k], s.RowAN[k], s.RowBM[k], s.RowBN[k]})
        CheckIndex(c, classes, false, rc + ": distance class");
    }
  }
  // Electrode A is mandatory in each record, so this is reached with false only when the source
  // list is empty.
  if (!anyCurrent) Refuse("no record carries a current electrode");
  // Each current electrode is solved once, and its fields feed its records alone.
  arofboolM listed(electrodes);
  for (int e : st.CurrentElectrodes) {
    // The range check has to come before listed[e] is read.
    CheckIndex(e, electrodes, false, "current electrode");
    if (listed[e]) Refuse("current electrode " + std::to_string(e) + " is listed twice");
    listed[e] = true;
  }
  for (int i = 0; i < st.SourceList.Length(); ++i)
    for (int e : {st.SourceList[i].AElectrode, st.SourceList[i].BElectrode})
      if (e >= 0 && !listed[e])
        Refuse(RecordText(i) + ": electrode " + std::to_string(e) +
               " is missing from the current electrodes");
}

// A neighbour is itself a row of the filter, so the row count bounds the column index. An empty
// filter passes.
void CheckFilter(const StateTD& st) {
  for (int i = 0; i < st.SavedFilter.Length(); ++i)
    for (const FilterPoint& p : st.SavedFilter[i])
      CheckIndex(p.Col, st.SavedFilter.Length(), false,
                 "flatness filter row " + std::to_string(i + 1) + ": neighbour");
}

}  // namespace

void CheckTaskTD(const StateTD& st) {
  CheckGrids(st);
  CheckTables(st);
  CheckData(st);
  CheckFilter(st);
}

// The checks run only after all items are in, because they compare items that lie far apart in the
// file.
void ReadCalcTaskTD(StateTD& st, std::string_view bytes) {
  ReadTaskValues(bytes, [&st](ExchangeReader& r) { ReadItems(r, st); });
  CheckTaskTD(st);
}

void ReadCalcFileTD(StateTD& st, const std::string& fileName) {
  ReadCalcTaskTD(st, ReadTaskFileBytes(fileName));
}

}  // namespace qv::engine64::td
