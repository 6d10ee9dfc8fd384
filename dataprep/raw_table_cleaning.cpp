/*
 * Filters, merges and orders the raw measurement rows in place. PrepareRawTable drives the
 * sequence: CleanRawRows pads the rows, flags the ones to drop and compacts the table once, then
 * the electrode slots are normalized, the rows sorted and the gaps zeroed. The helpers index
 * columns without a length check, so they rely on the padding done first. Missing y and z stay
 * NoValue until the last step, which lets the earlier steps tell a missing value from a real 0.
 */
#include "dataprep/raw_table_cleaning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dataio/point_sets.h"
#include "numeric/list_helpers.h"

namespace qv {

namespace {

constexpr int kSlots = 4;
// The twelve coordinate columns of a reading: x, y and z of C1, C2, P1, P2.
constexpr std::array<int, 12> kCoordinateColumns = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15};

int YColumn(int slot) {
  return rawcol::FirstY + slot;
}
int ZColumn(int slot) {
  return rawcol::FirstZ + slot;
}

bool Present(double v) {
  return v != NoValue;
}

void PadRows(ararofdoubleM& table) {
  for (arofdoubleM& row : table) {
    const int n = row.Length();
    if (n >= RawRowMinWidth) continue;
    row.SetLength(RawRowMinWidth);
    for (int c = n; c < RawRowMinWidth; ++c) row[c] = NoValue;
  }
}

// Electrode `a` of the row sits where electrode `b` does (exactly, in x, y and z).
bool SamePlace(const arofdoubleM& row, int a, int b) {
  return row[a] == row[b] && row[YColumn(a)] == row[YColumn(b)] &&
         row[ZColumn(a)] == row[ZColumn(b)];
}

// Testing one electrode of each pair for presence is enough, because equal x values then make the
// other one present too. Without the test a pole-pole row, with C2 and P2 both missing, could
// count as coincident and be dropped.
bool CurrentOnPotential(const arofdoubleM& row) {
  const bool c1 = Present(row[kC1]);
  const bool c2 = Present(row[kC2]);
  return (c1 && SamePlace(row, kC1, kP1)) || (c2 && SamePlace(row, kC2, kP1)) ||
         (Present(row[kP2]) && SamePlace(row, kC1, kP2)) || (c2 && SamePlace(row, kC2, kP2));
}

// NaN equals nothing, itself included, so such a row can have no repeats; it is left out of the
// duplicate search and keeps its flag.
bool HasNaNCoordinate(const arofdoubleM& row) {
  for (int c : kCoordinateColumns)
    if (std::isnan(row[c])) return true;
  return false;
}

bool CoordinatesLess(const arofdoubleM& a, const arofdoubleM& b) {
  for (int c : kCoordinateColumns) {
    if (TotalLess(a[c], b[c])) return true;
    if (TotalLess(b[c], a[c])) return false;
  }
  return false;
}

bool SameCoordinates(const arofdoubleM& a, const arofdoubleM& b) {
  for (int c : kCoordinateColumns)
    if (!(a[c] == b[c])) return false;
  return true;
}

// Row k's values are added into row j's, each value over the rows that hold it.
class DuplicateMean {
 public:
  DuplicateMean(arofdoubleM& first, int channelCount) : first_(first) {
    columns_ = {rawcol::ApparentResistivity, rawcol::Resistance, rawcol::Chargeability};
    for (int c = 0; c < channelCount; ++c) columns_.push_back(rawcol::FirstChannel + c);
    counts_.assign(columns_.size(), 0);
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (Holds(first_, columns_[i])) counts_[i] = 1;
  }

  // Only a repeat that shares the apparent resistivity or the resistance is a second
  // measurement of the same reading.
  void Merge(const arofdoubleM& other) {
    const bool sameKind =
        (Holds(first_, rawcol::ApparentResistivity) && Holds(other, rawcol::ApparentResistivity)) ||
        (Holds(first_, rawcol::Resistance) && Holds(other, rawcol::Resistance));
    if (!sameKind) return;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const int c = columns_[i];
      if (!Holds(first_, c) || !Holds(other, c)) continue;
      first_[c] += other[c];
      ++counts_[i];
    }
  }

  // Until this runs the first row holds sums, so it must be called once, after the last Merge.
  // Values 10, 12 and 14 give a sum of 36 and a count of 3, hence 12; a count of 1 leaves the
  // value undivided.
  void Finish() {
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (counts_[i] >= 2) first_[columns_[i]] /= counts_[i];
  }

 private:
  static bool Holds(const arofdoubleM& row, int column) {
    return column < row.Length() && Present(row[column]);
  }

  arofdoubleM& first_;
  std::vector<int> columns_;
  std::vector<int> counts_;
};

// Sorts row numbers instead of rows, so the table keeps its order for the compaction. With both
// switches on, the averaging still runs and the first row ends up with the mean.
void HandleDuplicates(ararofdoubleM& table, std::vector<char>& keep, const PrepSettings& prep,
                      int channelCount) {
  if (!prep.RemoveDuplicates && !prep.AverageDuplicates) return;
  // Rows with the same coordinates end up next to each other, in their table order.
  std::vector<int> order;
  for (int i = 0; i < table.Length(); ++i)
    if (!HasNaNCoordinate(table[i])) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return CoordinatesLess(table[a], table[b]); });

  for (std::size_t g = 0; g < order.size();) {
    std::size_t end = g + 1;
    while (end < order.size() && SameCoordinates(table[order[g]], table[order[end]])) ++end;
    // The coincidence rule treats every row of the group alike: either the first row is
    // kept and takes the repeats, or none of them is kept.
    const int first = order[g];
    if (keep[first]) {
      if (prep.RemoveDuplicates)
        for (std::size_t k = g + 1; k < end; ++k) keep[order[k]] = false;
      if (prep.AverageDuplicates) {
        DuplicateMean mean(table[first], channelCount);
        for (std::size_t k = g + 1; k < end; ++k) {
          mean.Merge(table[order[k]]);
          keep[order[k]] = false;
        }
        mean.Finish();
      }
    }
    g = end;
  }
}

void SwapSlots(arofdoubleM& row, int a, int b) {
  std::swap(row[a], row[b]);
  std::swap(row[YColumn(a)], row[YColumn(b)]);
  std::swap(row[ZColumn(a)], row[ZColumn(b)]);
}

}  // namespace

void CleanRawRows(RawImport& raw, const PrepSettings& prep) {
  ararofdoubleM& table = raw.RawDataTable;
  PadRows(table);
  std::vector<char> keep(static_cast<std::size_t>(table.Length()), 1);
  for (int i = 0; i < table.Length(); ++i)
    if (CurrentOnPotential(table[i])) keep[i] = 0;
  HandleDuplicates(table, keep, prep, raw.ChannelList.Length());

  const int kept = static_cast<int>(std::count(keep.begin(), keep.end(), 1));
  // Means are written into the kept rows themselves, so only dropped rows call for a new table.
  if (kept == table.Length()) return;
  ararofdoubleM compact(kept);
  int n = 0;
  for (int i = 0; i < table.Length(); ++i)
    if (keep[i]) compact[n++] = table[i];
  raw.RawDataTable = compact;
}

int RowsWithSeparateElectrodes(const ararofdoubleM& table) {
  int kept = 0;
  for (const arofdoubleM& row : table) {
    // CurrentOnPotential reads the y and z columns unchecked, so a short row is tested through a
    // padded copy while the table stays untouched.
    arofdoubleM padded(std::max(row.Length(), RawRowMinWidth), NoValue);
    for (int c = 0; c < row.Length(); ++c) padded[c] = row[c];
    kept += !CurrentOnPotential(padded);
  }
  return kept;
}

void SortRawRows(RawImport& raw) {
  std::vector<int> key;
  if (raw.WaterLevel != NoValue) {
    key = {kC1, kC2, kP1};
  } else {
    key = {ZColumn(kC1), ZColumn(kC2), kC1, kC2, kP1};
  }
  ararofdoubleM& table = raw.RawDataTable;
  PadRows(table);
  std::stable_sort(table.begin(), table.end(), [&](const arofdoubleM& a, const arofdoubleM& b) {
    for (int c : key) {
      if (TotalLess(a[c], b[c])) return true;
      if (TotalLess(b[c], a[c])) return false;
    }
    return false;
  });
}

void PrepareRawTable(RawImport& raw, const PrepSettings& prep) {
  CleanRawRows(raw, prep);
  SortPointsByX(raw.TopoPoints);
  for (arofdoubleM& row : raw.RawDataTable) {
    // The sort keys read the first slot of each pair. A row with C1 missing and C2 at 10 becomes
    // C1 at 10 with C2 missing, so the sort below must come after this exchange.
    if (!Present(row[kC1])) SwapSlots(row, kC1, kC2);
    if (!Present(row[kP1])) SwapSlots(row, kP1, kP2);
  }
  SortRawRows(raw);
  for (arofdoubleM& row : raw.RawDataTable)
    for (int slot = 0; slot < kSlots; ++slot) {
      if (!Present(row[YColumn(slot)])) row[YColumn(slot)] = 0.0;
      if (!Present(row[ZColumn(slot)])) row[ZColumn(slot)] = 0.0;
    }
}

// Columns are checked against the row length, so unpadded rows are accepted, but a NoValue y also
// differs from 0 and counts as a value until PrepareRawTable has zeroed it.
bool HasYValues(const RawImport& raw) {
  if (!raw.HasYCoordinates) return false;
  for (const arofdoubleM& row : raw.RawDataTable)
    for (int slot = 0; slot < kSlots; ++slot)
      if (YColumn(slot) < row.Length() && row[YColumn(slot)] != 0.0) return true;
  return false;
}

}  // namespace qv
