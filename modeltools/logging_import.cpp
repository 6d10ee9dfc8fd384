/*
 * Brings well logs from text and LAS files into the borehole list. LoadTextTable splits a file
 * into a table whose two top rows hold each column's type and unit, BuildCurves reads the columns
 * marked there as depth and par1 to par3, and TakeLoggingCurves puts the curves into boreholes.
 * ReadLasNull supplies the missing-value number that BuildCurves filters out. ReadTextLog is a
 * shorter way that takes depth and value pairs straight from a file.
 */
#include "modeltools/logging_import.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/borehole_editor.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A file that cannot be opened gives no lines, the same as an empty one.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What the header of an LAS file tells about the rows of its data section: whether a
// depth step is wrapped over several lines ("WRAP. YES" in the version section), and
// how many curves (the depth included) the curve section lists.
struct LasLayout {
  bool wrapped = false;
  int curves = 0;
};

LasLayout ReadLasLayout(const std::vector<std::string>& lines) {
  LasLayout layout;
  char section = 0;
  for (const std::string& raw : lines) {
    const std::string line = Lower(raw);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line[first] == '~') {
      // The line is already in lower case, so the letter after "~" is compared as 'a', 'c' or 'v';
      // a lone "~" opens a section that matches none of them.
      section = first + 1 < line.size() ? line[first + 1] : ' ';
      if (section == 'a') break;
      continue;
    }
    // Every line of the curve section that is neither blank nor a comment counts as one curve, the
    // depth included.
    if (section == 'c') ++layout.curves;
    if (section != 'v') continue;
    // "WRAP.   YES :  Multiple lines per depth step": the mnemonic ends at the first
    // point, the value at the last colon.
    const std::size_t dot = line.find('.', first);
    if (dot == std::string::npos) continue;
    const std::string mnemonic = line.substr(first, dot - first);
    if (mnemonic.find_first_not_of(" \t") == std::string::npos ||
        mnemonic.substr(0, mnemonic.find_last_not_of(" \t") + 1) != "wrap")
      continue;
    const std::size_t colon = line.rfind(':');
    // Without a colon after the point the value runs to the end of the line. In "wrap.   yes :
    // multiple lines" the piece between them is "   yes ", whose first word decides.
    const std::string value = line.substr(
        dot + 1, colon == std::string::npos || colon < dot ? std::string::npos : colon - dot - 1);
    const arofstrM words = SplitToStrings(value, 0);
    layout.wrapped = !words.IsEmpty() && words[0] == "yes";
  }
  return layout;
}

}  // namespace

// Factor to metres: 10 ft gives 3.048. Any other unit text, an empty one included, counts as
// metres.
double DepthUnitFactor(const std::string& unit) {
  if (unit == "km") return 1000.0;
  if (unit == "ft") return 0.3048;
  return 1.0;
}

double ReadLasNull(const std::string& path) {
  for (const std::string& raw : Lines(path)) {
    const std::string line = Lower(raw);
    if (line.find("null") != std::string::npos) {
      // "NULL. -999.2500: null value": the value stands before the last colon, which
      // may follow it without a blank.
      const std::size_t colon = line.rfind(':');
      std::string value = colon == std::string::npos ? line : line.substr(0, colon);
      const arofdoubleM numbers = SplitToDoubles(value, 0);
      // A line that mentions "null" but has no number before the colon does not end the search.
      if (!numbers.IsEmpty()) return numbers[0];
    }
    if (line.find("~a") != std::string::npos) break;
  }
  return NoValue;
}

// The indices are not checked, so both must lie inside the table.
std::string& LogTable::At(int row, int column) {
  return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

LogTable LoadTextTable(const std::string& path) {
  LogTable t;
  t.cells.assign(2, std::vector<std::string>(3));
  t.cells[0][0] = "N";
  const std::vector<std::string> lines = Lines(path);
  // Each line is taken by value because commas are turned into blanks for the second try. A file
  // without a number in any line gives the empty two-row table.
  const bool numbers = std::any_of(lines.begin(), lines.end(), [](std::string l) {
    if (!SplitToDoubles(l, 0).IsEmpty()) return true;
    std::replace(l.begin(), l.end(), ',', ' ');
    return !SplitToDoubles(l, 0).IsEmpty();
  });
  if (!numbers) return t;
  // A wrapped file gives each depth step its own row: the depth line and the lines
  // after it until every curve of the curve section has a value.
  const LasLayout las = ReadLasLayout(lines);
  if (las.wrapped && las.curves < 1) {
    t.refusal =
        "its depth steps are wrapped over several lines (\"WRAP. YES\"), but its curve "
        "section (\"~C\") lists no curves to tell where a step ends";
    return t;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lineNumbers;  // the number shown: that of the row's first line
  int widest = 0;
  bool inData = false;   // below the "~A" line
  bool joining = false;  // the last row is a depth step still short of values
  int counted = 0;       // lines with fields so far
  int stepLine = 0;      // the file line of the last row's first line
  const auto overfull = [&] {
    return "the depth step of line " + std::to_string(stepLine) + " holds " +
           std::to_string(rows.back().size()) + " values, but the curve section lists " +
           std::to_string(las.curves) + " curves";
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const arofstrM fields = SplitToStrings(lines[i], 0);
    if (fields.IsEmpty()) continue;
    // Counts only lines with fields, whereas stepLine also counts blank ones, so messages give the
    // true line in the file.
    ++counted;
    if (joining) {
      for (const std::string& f : fields) rows.back().push_back(f);
    } else {
      rows.push_back(fields.ToVector());
      lineNumbers.push_back(counted);
      stepLine = static_cast<int>(i) + 1;
    }
    const int values = static_cast<int>(rows.back().size());
    if (las.wrapped && inData) {
      if (values > las.curves) {
        t.refusal = overfull();
        return t;
      }
      // With 5 curves, a depth line of 1 value leaves the step open, and a following line of 4
      // values closes it. Going past 5 refuses the file, since the step's end can then no longer
      // be told.
      joining = values < las.curves;
    }
    // Set only after the wrap check, so that the "~A" line itself is not taken for a depth step.
    if (!inData && Lower(fields[0]).find("~a") != std::string::npos) inData = true;
    widest = std::max(widest, values);
  }
  if (joining) {
    t.refusal = "the last depth step (line " + std::to_string(stepLine) + ") holds " +
                std::to_string(rows.back().size()) + " of the " + std::to_string(las.curves) +
                " values the curve section lists";
    return t;
  }
  // One more than the widest row, because column 0 holds the line number.
  t.columns = widest + 1;
  t.cells.assign(rows.size() + 2, std::vector<std::string>(static_cast<size_t>(t.columns)));
  t.cells[0][0] = "Type";
  t.cells[1][0] = "Units";
  for (int c = 1; c < t.columns; ++c) t.cells[0][static_cast<size_t>(c)] = "None";
  t.startRow = 2;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string>& row = t.cells[r + 2];
    row[0] = std::to_string(lineNumbers[r]);
    std::copy(rows[r].begin(), rows[r].end(), row.begin() + 1);
    // Row r stands at table row r + 2, so the data begins at r + 3: a "~A" line at r = 9 gives
    // start row 12. The test for 2 keeps the first such line. If nothing follows it, the start
    // lies past the end row and no data is read.
    if (Lower(rows[r][0]).find("~a") != std::string::npos && t.startRow == 2 &&
        static_cast<int>(r) + 3 <= static_cast<int>(t.cells.size()))
      t.startRow = static_cast<int>(r) + 3;
  }
  t.endRow = static_cast<int>(t.cells.size()) - 1;
  return t;
}

std::vector<BuiltCurve> BuildCurves(const LogTable& table, double lasNull) {
  int zColumn = -1;
  double zFactor = 1.0;
  // Indexed by the digit in "par1" to "par3"; slot 0 stays unused.
  int parColumn[4] = {-1, -1, -1, -1};
  bool parLog[4] = {false, false, false, false};
  if (table.cells.size() < 2) return {};
  for (int c = 1; c < table.columns; ++c) {
    const std::string& type = table.cells[0][static_cast<size_t>(c)];
    const std::string& unit = table.cells[1][static_cast<size_t>(c)];
    if (type == "Z") {
      // When several columns are marked "Z", or share the same par type, the last one wins.
      zColumn = c;
      zFactor = DepthUnitFactor(unit);
    } else if (type == "par1" || type == "par2" || type == "par3") {
      const int k = type[3] - '0';
      parColumn[k] = c;
      parLog[k] = unit == "log";
    }
  }
  std::vector<BuiltCurve> curves;
  std::vector<int> columns;
  for (int k = 1; k <= 3; ++k)
    if (parColumn[k] >= 0) {
      curves.push_back(BuiltCurve{k, parLog[k], {}});
      // Runs parallel to `curves`: entry k is the table column that feeds curve k.
      columns.push_back(parColumn[k]);
    }
  if (zColumn < 0 || curves.empty()) return {};
  const int last = static_cast<int>(table.cells.size()) - 1;
  // A negative start or end means not set: row 2 and the last row are used. A start past the table
  // is held at last + 1, which leaves the loop empty.
  const int start = std::clamp(table.startRow < 0 ? 2 : table.startRow, 0, last + 1);
  const int end = std::min(table.endRow < 0 ? last : table.endRow, last);
  for (int r = start; r <= end; ++r) {
    const auto& row = table.cells[static_cast<size_t>(r)];
    const double z = StrToValue(row[static_cast<size_t>(zColumn)]);
    if (z == NoValue) continue;
    for (size_t k = 0; k < curves.size(); ++k) {
      const double v = StrToValue(row[static_cast<size_t>(columns[k])]);
      // Only this curve loses the point, so the curves can differ in length. The tolerance lets a
      // null value match despite rounding in the file.
      if (v == NoValue || v == -9999.0 || std::fabs(v - lasNull) <= 0.01) continue;
      // Depths may be given as negative heights; the sign is dropped, so -10 ft becomes 3.048.
      curves[k].points.Append(complex{std::fabs(z) * zFactor, v});
    }
  }
  return curves;
}

// The first curve replaces that of the current borehole, and the second and third each get a new
// one. Returns the index of the borehole filled last, or `current` if there was nothing to take.
int TakeLoggingCurves(BoreholeList& list, int current, const std::vector<BuiltCurve>& curves,
                      const std::string& fileName) {
  if (current < 0 || current >= list.Length()) return current;
  // "logs/well.las" gives the caption "well.".
  const std::string caption =
      std::filesystem::path(fileName).replace_extension().filename().string() + ".";
  const std::int32_t colours[3] = {0, 16711680, 255};
  int index = current;
  for (size_t k = 0; k < curves.size() && k < 3; ++k) {
    if (k > 0) {
      // A new borehole beside the first curve's, at its position and of its kind.
      carotagedata added = NewEditorBorehole(list[current].position);
      added.displayKind = list[current].displayKind;
      added.columnWidth = list[current].columnWidth;
      list.Append(added);
      index = list.High();
    }
    // Looked up after the append, since a growing list may move its elements.
    carotagedata& b = list[index];
    if (k == 0) b.displayKind = 0;
    b.logScale = curves[k].log;
    b.ints[2] = colours[k];
    b.curve = curves[k].points.Clone();
    b.displayCurve = curves[k].points.Clone();
    b.layerColors = arofintM(b.curve.Length());
    b.ints[1] = static_cast<std::int32_t>(k);
    b.caption = caption;
  }
  return index;
}

// Lines with fewer than two numbers, such as headings, are skipped, and numbers after the second
// are ignored. Fewer than 4 pairs do not count as a log and give an empty result.
arofcomplexM ReadTextLog(const std::string& path, double depthFactor) {
  arofcomplexM pairs;
  for (const std::string& line : Lines(path)) {
    const arofdoubleM v = SplitToDoubles(line, 0);
    if (v.Length() >= 2) pairs.Append(complex{v[0] * depthFactor, v[1]});
  }
  return pairs.Length() < 4 ? arofcomplexM() : pairs;
}

}  // namespace qv
