/*
 * Carries a column file from its lines to an opened data set by way of a grid of strings.
 * TextFileRows or CsvFileRows cuts the lines, LayOutImportGrid adds a header row and row numbers,
 * WriteImportText turns the grid into text, and OpenImportedText saves that text and opens it.
 * Between layout and writing the header cells must be given roles such as "C1x", because a fresh
 * header reads "None" and WriteImportText then only reports what is missing.
 */
#include "dataio/readers/column_import.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/private_folder.h"

namespace qv {

namespace {

std::vector<std::string> BlankSplit(std::string_view line) {
  const arofstrM f = SplitToStrings(line, 0);
  return std::vector<std::string>(f.begin(), f.end());
}

bool HoldsNumber(std::string_view line) {
  return !SplitToDoubles(line, 0).IsEmpty();
}

// The grid column whose header shows the role (the last such column), -1 when none.
int RoleColumn(const ImportGrid& grid, std::string_view role) {
  int column = -1;
  if (grid.empty()) return column;
  // Column 0 holds the row numbers, so the search starts at 1 and -1 can safely mean no column.
  for (std::size_t c = 1; c < grid[0].size(); ++c)
    if (grid[0][c] == role) column = static_cast<int>(c);
  return column;
}

const std::string& Cell(const ImportGrid& grid, int row, int column) {
  // The function returns a reference, so the empty text has to outlive the call.
  static const std::string empty;
  if (row < 0 || column < 0 || row >= static_cast<int>(grid.size())) return empty;
  const auto& cells = grid[static_cast<std::size_t>(row)];
  return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : empty;
}

// A cell copied as it stands, so long as it is one field.
std::string CellToken(const std::string& text) {
  const std::vector<std::string> fields = BlankSplit(text);
  // The written rows are blank-separated: an empty cell or one with a blank inside would shift the
  // fields after it, so it becomes "*".
  return fields.size() == 1 ? fields[0] : std::string("*");
}

std::string ValueToken(double value) {
  return value == NoValue || !std::isfinite(value) ? std::string("*") : NumberToken(value);
}

}  // namespace

ImportGrid TextFileRows(const std::vector<std::string>& lines) {
  ImportGrid rows;
  // A file without a single number gives no rows. Each line is also tried with its commas as
  // blanks, so that comma-separated numbers count.
  const bool anyNumber = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return HoldsNumber(line) || HoldsNumber(CommasToBlanks(line));
  });
  if (!anyNumber) return rows;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = BlankSplit(line);
    if (fields.size() <= 2) {
      std::string joined = line;
      std::replace(joined.begin(), joined.end(), ' ', '_');
      std::replace(joined.begin(), joined.end(), ',', ' ');
      fields = BlankSplit(joined);
    }
    if (!fields.empty()) rows.push_back(std::move(fields));
  }
  return rows;
}

ImportGrid CsvFileRows(const std::vector<std::string>& lines) {
  ImportGrid rows;
  for (const std::string& line : lines) {
    if (IsBlankField(line)) continue;
    std::vector<std::string> fields = SplitKeepingEmpty(line, ',');
    for (std::string& f : fields) f = std::string(TrimmedField(f));
    rows.push_back(std::move(fields));
  }
  return rows;
}

ImportGrid LayOutImportGrid(const ImportGrid& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  ImportGrid grid;
  // All rows get the width of the longest plus one for the number column. The header takes row 0,
  // so data row 1 of the file is also row 1 of the grid.
  grid.push_back(std::vector<std::string>(width + 1, "None"));
  grid[0][0] = "N";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> row{std::to_string(i + 1)};
    row.insert(row.end(), rows[i].begin(), rows[i].end());
    row.resize(width + 1);
    grid.push_back(std::move(row));
  }
  return grid;
}

double ConvertImportIp(double value, ImportIpUnit unit) {
  // NoValue has to be caught before the scaling, which would turn it into an ordinary-looking
  // number.
  if (value == NoValue || !std::isfinite(value)) return NoValue;
  switch (unit) {
    case ImportIpUnit::Percent:
      return value;
    case ImportIpUnit::MilliVoltPerVolt:
      // 10 mV/V is 1 percent.
      return value / 10.0;
    case ImportIpUnit::Degree:
      return -100.0 * std::tan(value * std::numbers::pi / 180.0);
    case ImportIpUnit::Milliradian:
      // The sign turns over, so a negative phase gives a positive percentage: -10 mrad becomes
      // about 1 percent.
      return -100.0 * std::tan(value / 1000.0);
  }
  return value;
}

ColumnImportText WriteImportText(const ImportGrid& grid, const ColumnImportChoices& choices) {
  ColumnImportText out;
  auto column = [&](std::string_view role) { return RoleColumn(grid, role); };
  static const char* const kX[4] = {"C1x", "C2x", "P1x", "P2x"};
  static const char* const kZ[4] = {"C1z", "C2z", "P1z", "P2z"};
  static const char* const kT[4] = {"C1t", "C2t", "P1t", "P2t"};
  static const char* const kHeader[4] = {"c1", "c2", "p1", "p2"};
  int xCol[4], zCol[4], tCol[4];
  for (int e = 0; e < 4; ++e) {
    xCol[e] = column(kX[e]);
    zCol[e] = column(kZ[e]);
    tCol[e] = column(kT[e]);
  }
  const int roa = column("ro_a"), res = column("res"), eta = column("eta_a");
  std::vector<std::string> missing;
  // One electrode of each pair is enough, and either resistivity column will do. Without them the
  // text stays empty and `missing` names the gaps.
  if (xCol[0] < 0 && xCol[1] < 0) missing.push_back("C1x or C2x");
  if (xCol[2] < 0 && xCol[3] < 0) missing.push_back("P1x or P2x");
  if (roa < 0 && res < 0) missing.push_back("ro_a or res");
  if (!missing.empty()) {
    for (std::size_t i = 0; i < missing.size(); ++i) out.missing += (i ? ", " : "") + missing[i];
    return out;
  }

  std::vector<int> windows;
  const int ip1 = column("IP1"), ip2 = column("IP2"), ipn = column("IPN");
  if (ip1 >= 0 && ipn >= 0) {
    // The distance from IP1 to IP2 sets the step: columns 5, 7 and IPN at 11 give windows 5, 7, 9
    // and 11. When IP2 is absent or not to the right of IP1, the columns are taken one by one.
    const int step = ip2 > ip1 ? ip2 - ip1 : 1;
    for (int c = ip1; c <= ipn; c += step) windows.push_back(c);
  }
  // A single window makes no series, and its column is then not written.
  const bool series = windows.size() >= 2;

  std::string& t = out.text;
  if (series) {
    t += "time_#chann\t";
    for (std::size_t w = 0; w < windows.size(); ++w) t += std::to_string(w + 1) + " ";
    t += "\n";
  }
  for (int e = 0; e < 4; ++e) {
    if (xCol[e] < 0) continue;
    // The order of names here must match the order in which the row loop below writes its cells.
    t += std::string(choices.remote[static_cast<std::size_t>(e)] ? "*" : "") + kHeader[e] + "x ";
    if (zCol[e] >= 0) t += std::string(kHeader[e]) + "z ";
  }
  if (roa >= 0) t += "ro_a ";
  if (res >= 0) t += "res ";
  if (eta >= 0) t += "eta_a ";
  if (series)
    for (std::size_t w = 0; w < windows.size(); ++w) t += "IPI" + std::to_string(w + 1) + " ";
  t += "\n";

  // The rows kept from an earlier, longer file are brought inside this grid.
  const int lastRow = static_cast<int>(grid.size()) - 1;
  int start = choices.startRow >= 1 ? choices.startRow : choices.currentRow;
  int end = choices.endRow >= 1 ? choices.endRow : lastRow;
  // The upper bound is at least 1 because std::clamp needs its bounds in order. With only a header
  // row, start is 1 and end 0, so no rows are written.
  start = std::clamp(start, 1, std::max(lastRow, 1));
  end = std::min(end, lastRow);

  auto number = [&](int row, int col) { return FieldNumber(Cell(grid, row, col)); };
  std::vector<std::pair<double, double>> topo;
  for (int row = start; row <= end; ++row) {
    for (int e = 0; e < 4; ++e) {
      if (xCol[e] < 0) continue;
      t += CellToken(Cell(grid, row, xCol[e])) + " ";
      if (zCol[e] >= 0) t += CellToken(Cell(grid, row, zCol[e])) + " ";
    }
    if (roa >= 0) t += CellToken(Cell(grid, row, roa)) + " ";
    if (res >= 0) t += CellToken(Cell(grid, row, res)) + " ";
    // Chargeability is parsed and converted to percent, while positions and resistivities are
    // copied as text and keep their digits.
    if (eta >= 0) t += ValueToken(ConvertImportIp(number(row, eta), choices.ipUnit)) + " ";
    if (series)
      for (int c : windows) t += ValueToken(ConvertImportIp(number(row, c), choices.ipUnit)) + " ";
    t += "\n";
    for (int e = 0; e < 4; ++e) {
      if (xCol[e] < 0 || tCol[e] < 0) continue;
      const double x = number(row, xCol[e]), z = number(row, tCol[e]);
      if (x == NoValue || z == NoValue) continue;
      // The first height met for a position is kept; later ones within 0.00001 of it are dropped,
      // since neighbouring rows repeat the same electrodes.
      const bool known = std::any_of(
          topo.begin(), topo.end(), [&](const auto& p) { return std::abs(p.first - x) < 0.00001; });
      if (!known) topo.emplace_back(x, z);
    }
  }
  // A single point makes no profile, so the block is left out.
  if (topo.size() >= 2) {
    t += "topo^\n";
    for (const auto& [x, z] : topo) t += NumberToken(x) + " " + NumberToken(z) + "\n";
  }
  out.written = true;
  return out;
}

int OpenImportedText(ImportSession& session, const std::string& text, std::string_view name) {
  std::string error;
  const std::optional<std::string> path = platform::WritePrivateFile(name, text, &error);
  if (!path) {
    // When the file cannot be written, the error is shown and the session is not passed on to any
    // reader.
    platform::ShowMessage(std::string(name) + ": " + error, platform::MessageKind::Error);
    return readresult::Failed;
  }
  return OpenRecentFile(session, StandardReaders(), *path);
}

}  // namespace qv
