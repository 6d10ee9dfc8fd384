#pragma once

#include "dataio/raw_import.h"
#include "state/prep_settings.h"

// The cleaning of the raw measurement table before the data set is built from it. The
// table is changed for good: dropped rows are gone, the rows are re-ordered, a pole
// electrode moves into the second slot of its pair and missing crossline and vertical
// coordinates become 0.

namespace qv {

// Columns 0 .. 19 are read from every row; a shorter row is padded with NoValue (a
// missing cell and a NoValue cell mean the same).
inline constexpr int RawRowMinWidth = 20;

// Drops the rows whose current electrode coincides with a potential electrode (C1 or
// C2 equal to P1, or to P2, in x, y and z) and, as the two switches ask, the later
// repeats of a reading (same twelve coordinates): "Remove duplicates" keeps the first,
// "Average duplicates" keeps the first with the mean of the values. Each value is
// averaged over the rows that hold it, so a value that only one row holds is kept as
// it is. The kept rows stay in their order.
void CleanRawRows(RawImport& raw, const PrepSettings& prep);

// The rows CleanRawRows keeps for their electrodes: those without a current electrode
// at the place of a potential electrode. The table is left as it is.
int RowsWithSeparateElectrodes(const ararofdoubleM& table);

// Orders the rows by (C1 x, C2 x, P1 x) with a water level, else by (C1 z, C2 z, C1 x,
// C2 x, P1 x). Rows with equal keys keep their order.
void SortRawRows(RawImport& raw);

// The whole cleaning of the data set construction: CleanRawRows, the topography sorted
// by x, the pole electrode of each pair moved into the second slot, SortRawRows, and
// every missing y and z set to 0.
void PrepareRawTable(RawImport& raw, const PrepSettings& prep);

// The file gave y columns and some row holds a y different from 0.
bool HasYValues(const RawImport& raw);

}  // namespace qv
