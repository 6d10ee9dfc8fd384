/*
 * Flattens the survey records into one row per receiver, sorts the rows into array families by
 * electrode positions, and picks the conversion page from the family counts. The count order has
 * to match the SoundingPage values, because the winning index is cast to a page.
 */
#include "presentation/sounding_rows.h"

#include <algorithm>

namespace qv {

namespace {

// A value array shorter than the receiver count yields NoValue instead of a read past its end.
double At(const arofdoubleM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoValue;
}

int IndexAt(const arofintM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoElectrode;
}

}  // namespace

SoundingRows SoundingRowsOfDataSet(const Asource& sources, int paramMode, bool hasIP) {
  // In IP mode the working slots hold the chargeability and the twins the resistivity.
  const bool ip = paramMode == 1;
  SoundingRows rows;
  for (const source& s : sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      SoundingRow row{};
      row[1] = s.aIndex;
      row[2] = s.bIndex;
      row[3] = IndexAt(s.mIndex, r);
      row[4] = IndexAt(s.nIndex, r);
      row[5] = At(ip ? s.appObsAlt : s.appObs, r);
      row[6] = hasIP ? At(ip ? s.appObs : s.appObsAlt, r) : NoValue;
      row[7] = At(ip ? s.resObsAlt : s.resObs, r);
      rows.push_back(row);
    }
  return rows;
}

std::array<int, 4> SoundingFamilyCounts(const SoundingRows& rows) {
  std::array<int, 4> counts{};
  for (const SoundingRow& row : rows) {
    const double a = row[1], b = row[2], m = row[3], n = row[4];
    // Ordering each pair makes the tests independent of electrode order; detecting a missing one
    // relies on NoElectrode lying below real indexes.
    const double minAB = std::min(a, b), maxAB = std::max(a, b);
    const double minMN = std::min(m, n), maxMN = std::max(m, n);
    if (minAB == NoElectrode) {
      ++counts[minMN == NoElectrode ? 3 : 1];
    } else if (minMN != NoElectrode) {
      // A1 B2 M3 N4 counts as outside; A1 B4 M2 N3 does not, nor do overlapping pairs.
      const bool outside = maxMN < minAB || minMN > maxAB;
      ++counts[outside ? 2 : 0];
    }
  }
  return counts;
}

SoundingPage SoundingPageOfRows(const SoundingRows& rows, double waterLevel) {
  if (waterLevel != NoValue) return SoundingPage::Streamer;
  const std::array<int, 4> counts = SoundingFamilyCounts(rows);
  // max_element returns the first maximum, which settles ties on the lowest page.
  const auto largest = std::max_element(counts.begin(), counts.end());
  return static_cast<SoundingPage>(*largest > 0 ? largest - counts.begin() : 0);
}

}  // namespace qv
