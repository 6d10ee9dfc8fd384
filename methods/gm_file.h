#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"
#include "state/other_methods.h"

// The gravity and magnetic text file (".gm"): a header line naming the columns, then
// data rows, with keyword lines between them that set defaults ("gheight 1.5") or the
// observation settings of the line that follows ("inclin=65"). A line containing
// "topo" ends the data.
namespace qv {

// Elements of an import row.
namespace gmrow {
inline constexpr int Line = 0, Station = 1, X = 2, Y = 3, Z = 4, Pos = 5, GravHeight = 6, Grav = 7,
                     Mag = 8, GravWeight = 11, MagWeight = 12, GravComponent = 13, MagHeight = 14,
                     MagComponent = 15, GravLevel = 16, MagLevel = 17, GravHeightType = 18,
                     MagHeightType = 19, GravBase = 20, MagBase = 21;
inline constexpr int Count = 24;
}  // namespace gmrow

// The line number of a settings record not yet bound to a line.
inline constexpr double kUnboundLine = -999.19;

// One settings keyword line.
struct econrec {
  arofcomplexM Coords;  // the numbers of a "geocoord" line in (x, y) pairs
  std::array<double, 16> Settings;
  double Line = kUnboundLine;
  econrec() { Settings.fill(NoValue); }
};

// What one read of a file delivers.
struct GMImportTables {
  DynArray<std::array<double, gmrow::Count>> GMImportRows;
  DynArray<econrec> GMLineSettings;
  // Lines read but left out or read in part, each with the file name and the line.
  std::vector<std::string> Notes;
};

// The value after the last word of the line that contains `keyword` ("=" and ":"
// count as blanks); NoValue when there is none.
double HeaderValue(std::string_view line, std::string_view keyword);

// Reads `fileName` into `tables` (emptied first). 0 when at least two data rows were
// read; -1 otherwise, with `error` naming the file (and the line where one is at fault).
int ReadGMFile(const std::string& fileName, GMImportTables& tables, std::string& error);

// Moves the rows (sorted by line, station and position) into the store, after its
// points when appending, and applies the bound settings records.
void StoreGMRows(bool append, const GMImportTables& tables, survey& target);

}  // namespace qv
