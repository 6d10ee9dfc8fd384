#pragma once

#include <string>
#include <vector>

// The "Information" table that prints beside the sections: its ".tbl" file and the
// sizing of its rows and columns into a page item.

namespace qv {

// Rows of cells, [row][column].
using TableCells = std::vector<std::vector<std::string>>;

// The name the table is saved under: the chosen name with ".tbl" when it has no
// extension.
std::string TableFileName(const std::string& chosenName);

// Our own text form: the line "Quarvelin table 1", the line "<rows> <columns>", then
// one line per row with the cells separated by tabs; a backslash, a tab, a line feed
// and a carriage return in a cell are written as \\, \t, \n and \r.
bool SaveTableFile(const std::string& fileName, const TableCells& cells);

// Reads a table written by SaveTableFile. A file that cannot be read, has another
// header, counts outside 1..1000, a row with another number of cells than the header
// says, a bad escape or missing rows gives false and a message naming the file, the
// line and the reason in `error`; `cells` is then unchanged.
bool LoadTableFile(const std::string& fileName, TableCells& cells, std::string& error);

// The sizes of the rows (or columns) when the grid is stretched to `total` pixels:
// each size's share of their sum times `total`, less `margin`, rounded half to even,
// at least 3. Empty when there is nothing to share (no sizes or a sum of zero).
std::vector<int> ShareSizes(const std::vector<int>& sizes, int total, int margin);

}  // namespace qv
