#pragma once

#include <string>
#include <string_view>
#include <vector>

// Fields of the column exports of receivers and processing packages (GDD, Geosoft):
// tab-separated where the export keeps its tabs, else blank-separated, with dummies
// for an electrode that is not there.

namespace qv {

// The fields of a line cut at runs of tabs; when that gives `blankSplitUpTo` fields or
// fewer, cut at runs of blanks and tabs instead.
std::vector<std::string> SplitExportFields(std::string_view line, int blankSplitUpTo);

// "*" or an all-nines dummy (9999, -99999, 9999.99, ...): no electrode there. Any other
// number is a position, 409999.5 and 19999.5 among them.
bool IsDummyField(std::string_view field);

// The column's number in a row: NoValue for a dummy, for a field that is no number
// and for a column the row lacks.
double ExportNumber(const std::vector<std::string>& fields, int column);

}  // namespace qv
