#pragma once

#include <string>
#include <vector>

#include "modeltools/borehole_file.h"

// Logging curves from text: LAS well-log files through a table whose columns the user
// types (depth "Z" and up to three curves "par1" .. "par3"), and plain depth-value files.

namespace qv {

// The null value of an LAS file: the first number on a "null" line of its header (up to
// the "~A" line) before its last colon; NoValue when there is none.
double ReadLasNull(const std::string& path);

// The file as a table: row 0 the column types ("Type" in the corner, "None" in each data
// column), row 1 their units ("Units"), then one row per line with fields, the line's
// number in column 0. A wrapped LAS file ("WRAP. YES") gives one row per depth step,
// joined from the step's lines as its curve section counts them. Empty (two rows, three
// columns, "N") unless some line holds a number, and when the file cannot be read as it
// says it is written (`refusal` then tells why).
struct LogTable {
  std::vector<std::vector<std::string>> cells;  // [row][column]
  int columns = 3;
  int startRow = -1;  // first row to import: the one after "~A", else 2
  int endRow = -1;    // last row to import
  std::string refusal;
  std::string& At(int row, int column);
};
LogTable LoadTextTable(const std::string& path);

struct BuiltCurve {
  int par = 0;  // 1 .. 3
  bool log = false;
  arofcomplexM points;  // (|Z| times the depth unit, value)
};
// The curves of the assigned pars, in the order par1, par2, par3; empty without a Z column
// or a par column. -9999 and values within 0.01 of `lasNull` are left out.
std::vector<BuiltCurve> BuildCurves(const LogTable& table, double lasNull);

// The curves into the list: the first into borehole `current` (made a logging curve), the
// others into new boreholes at its position, coloured black, blue and red, with data
// indices 0, 1, 2 and the caption the file name with its extension cut to a point.
// Returns the index of the last borehole filled.
int TakeLoggingCurves(BoreholeList& list, int current, const std::vector<BuiltCurve>& curves,
                      const std::string& fileName);

// The (depth, value) pairs of a plain text file, depths times `depthFactor`; empty with
// fewer than 4 pairs.
arofcomplexM ReadTextLog(const std::string& path, double depthFactor);

// Depth factor of a unit name: "m" 1, "km" 1000, "ft" 0.3048; 1 for anything else.
double DepthUnitFactor(const std::string& unit);

}  // namespace qv
