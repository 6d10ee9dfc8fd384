#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"

// Any table of measurements brought in column by column: the rows of a text, comma-
// separated or spreadsheet file laid out as the import grid (row 0 the column roles,
// column 0 the row numbers), and the grid written as the program's own measurement text
// once the user has named the columns.

namespace qv {

// cells[row][column]; rows may differ in length.
using ImportGrid = std::vector<std::vector<std::string>>;

inline constexpr std::array<const char*, 19> ColumnRoles{
    "None", "C1x", "C2x", "P1x", "P2x", "ro_a", "res", "eta_a", "C1z", "C2z",
    "P1z",  "P2z", "C1t", "C2t", "P1t", "P2t",  "IP1", "IP2",   "IPN"};

// The IP units of the drop-down list, in its order.
inline constexpr std::array<const char*, 4> ImportIpUnits{"IP %", "IP mV/V", "IP deg", "IP mrad"};
enum class ImportIpUnit { Percent = 0, MilliVoltPerVolt = 1, Degree = 2, Milliradian = 3 };

// The rows of a text file as LoadText splits them: at blanks and tabs, and a line of at
// most two such fields at its commas (its blanks kept as "_"). No row at all when no
// line holds a number.
ImportGrid TextFileRows(const std::vector<std::string>& lines);

// The rows of a comma-separated file: every line cut at its commas (empty fields kept,
// double quotes around a field removed).
ImportGrid CsvFileRows(const std::vector<std::string>& lines);

// The data rows placed below a header row of "None" and right of a column of row
// numbers ("N" in the corner). An empty table gives the empty grid ("N" alone).
ImportGrid LayOutImportGrid(const ImportGrid& rows);

// What the user set in the dialog besides the column roles (row 0 of the grid).
struct ColumnImportChoices {
  std::array<bool, 4> remote{false, false, false, false};  // C1, C2, P1, P2
  ImportIpUnit ipUnit = ImportIpUnit::MilliVoltPerVolt;
  int startRow = -1;  // grid rows; -1 not set
  int endRow = -1;
  int currentRow = 1;  // the grid's current row, the start when none is set
};

// The value of an IP cell in the program's unit (percent of chargeability).
double ConvertImportIp(double value, ImportIpUnit unit);

struct ColumnImportText {
  bool written = false;
  std::string text;     // the own-format file when written
  std::string missing;  // the roles that must be assigned and are not, joined by ", "
};

// WriteImport's text. Nothing is written unless one of "C1x"/"C2x", one of "P1x"/"P2x"
// and one of "ro_a"/"res" are assigned. Cells that are empty or not one field are
// written "*", so that no line loses its column order.
ColumnImportText WriteImportText(const ImportGrid& grid, const ColumnImportChoices& choices);

// Writes the text as "tmp.qvd" in the private folder and opens it as the only file of
// the open dialog (own format). The reader's code, or -1 after a message when the file
// cannot be written.
int OpenImportedText(ImportSession& session, const std::string& text,
                     std::string_view name = "tmp.qvd");

}  // namespace qv
