#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataprep/data_edit_host.h"

// The commands that work inside the "Topography editor" table: the cell rule, the
// paste of a table with its own positions (Ctrl+X), "Interpolate empty" and
// "Lon/Lat->UTM XY". Columns as in TopographyTable: 1 the position x along the line,
// 2 the elevation, 3 and 4 geographic X and Y. A row whose x is no number takes part
// in none of them and is left as it was.

namespace qv {

// An edited cell takes only a number (a comma read as the point).
bool TopographyCellAccepted(std::string_view text);

// Ctrl+X with the cursor on `row` of column 1: `pasted` (its first cell goes to column 1)
// comes with its own x, elevation and, within `columns`, X and Y. The points of the rows
// that then hold an x and an elevation give, when there are at least three, each row's
// elevation (and X and Y when `columns` is 5) at the row's own x, held constant beyond
// the points; with fewer the elevations stay empty. Pasted rows beyond the table count
// as points but add no row.
void PasteWithOwnPositions(TopographyTable& table, int columns, int row,
                           const std::vector<std::vector<std::string>>& pasted);

// "Interpolate empty": the rows whose X and Y both hold numbers are the known points;
// with two or more, every other row gets X and Y interpolated linearly at its x, and
// extrapolated from the first (or last) two points beyond them.
void InterpolateEmptyGeo(TopographyTable& table);

// A degree value: "d:m:s" (at least three numbers; negative when the degrees carry a
// minus sign, also for zero degrees) or a decimal number; NoValue otherwise.
double ReadDegrees(std::string_view text);

// "Lon/Lat->UTM XY": columns 3 and 4 read as longitude and latitude become the UTM
// easting and northing of WGS84 wherever both are given, the longitude within
// -180 .. 180 and the latitude within the projection's -80 .. 84; other rows stay. The
// zone of the last converted point goes to `utmZone`.
void ConvertLonLatToUtm(TopographyTable& table, std::int32_t& utmZone);

}  // namespace qv
