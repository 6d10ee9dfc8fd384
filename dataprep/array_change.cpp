/*
 * Estimates the electrode spacing and moves a table of designed positions onto real electrodes.
 * The spacing from ElectrodeSeparation suits the s of SnapSequenceToElectrodes, which refuses
 * NoValue, the result for too few electrodes.
 */
#include "dataprep/array_change.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dataio/raw_import.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr double kSamePosition = 0.00001;

double LargestX(const arofcomplexM& points) {
  double largest = -NoValue;
  for (const complex& p : points) largest = std::max(largest, p.re);
  return largest;
}

}  // namespace

double ElectrodeSeparation(const elecarray& electrodes) {
  arofdoubleM positions;
  for (const elecrec& e : electrodes) positions.Append(e.xRead);
  SortDoubles(positions);
  arofdoubleM gaps;
  // Sorting puts equal positions side by side, so their zero gap drops out: 0, 0, 2, 4 gives the
  // gaps 2 and 2.
  for (int i = 1; i < positions.Length(); ++i)
    if (positions[i] - positions[i - 1] > kSamePosition)
      gaps.Append(positions[i] - positions[i - 1]);
  return gaps.IsEmpty() ? NoValue : TrimmedMeanValid(gaps);
}

bool SnapSequenceToElectrodes(ararofdoubleM& table, const elecarray& electrodes, double s,
                              bool horizontal) {
  if (!(s > 0.0) || s == NoValue) {
    platform::ShowMessage("The electrode separation must be above 0: the array stays as it was.");
    return false;
  }
  // The work goes into a copy, so a row that fails late leaves no half-moved table.
  ararofdoubleM moved = CopyDoubleMatrix(table);
  for (arofdoubleM& row : moved)
    for (int c = rawcol::C1; c <= rawcol::P2 && c < row.Length(); ++c) {
      if (row[c] == NoValue) continue;
      const double k = std::nearbyint(row[c] / s);  // ties to even
      // Tested as a double before the cast to int; the negated form also rejects NaN. With s = 2,
      // x = 6.1 gives k = 3, the fourth electrode, named 4 in a message.
      if (!(k >= 0.0 && k < electrodes.Length())) {
        platform::ShowMessage("The new array needs electrode " + FormatValue(k + 1, 0, false) +
                              " at " + FormatValue(row[c], 2, false) + " m, the line has " +
                              std::to_string(electrodes.Length()) + ": the array stays as it was.");
        return false;
      }
      const elecrec& e = electrodes[static_cast<int>(k)];
      row[c] = horizontal ? e.x : e.xRead;
    }
  table = std::move(moved);
  return true;
}

bool TopographyUnchanged(const arofcomplexM& topography, const arofcomplexM& saved) {
  return std::abs(LargestX(topography) - LargestX(saved)) < 0.01;
}

}  // namespace qv
