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

}  // namespace

double DepthUnitFactor(const std::string& unit) {
  if (unit == "km") return 1000.0;
  if (unit == "ft") return 0.3048;
  return 1.0;
}

double ReadLasNull(const std::string& path) {
  for (const std::string& raw : Lines(path)) {
    const std::string line = Lower(raw);
    if (line.find("null") != std::string::npos) {
      const arofdoubleM numbers = SplitToDoubles(line, 0);
      if (!numbers.IsEmpty()) return numbers[0];
    }
    if (line.find("~a") != std::string::npos) break;
  }
  return NoValue;
}

std::string& LogTable::At(int row, int column) {
  return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

LogTable LoadTextTable(const std::string& path) {
  LogTable t;
  t.cells.assign(2, std::vector<std::string>(3));
  t.cells[0][0] = "N";
  const std::vector<std::string> lines = Lines(path);
  const bool numbers = std::any_of(lines.begin(), lines.end(), [](std::string l) {
    if (!SplitToDoubles(l, 0).IsEmpty()) return true;
    std::replace(l.begin(), l.end(), ',', ' ');
    return !SplitToDoubles(l, 0).IsEmpty();
  });
  if (!numbers) return t;
  std::vector<std::vector<std::string>> rows;
  int widest = 0;
  for (const std::string& line : lines) {
    const arofstrM fields = SplitToStrings(line, 0);
    if (fields.IsEmpty()) continue;
    rows.push_back(fields.ToVector());
    widest = std::max(widest, fields.Length());
  }
  t.columns = widest + 1;
  t.cells.assign(rows.size() + 2, std::vector<std::string>(static_cast<size_t>(t.columns)));
  t.cells[0][0] = "Type";
  t.cells[1][0] = "Units";
  for (int c = 1; c < t.columns; ++c) t.cells[0][static_cast<size_t>(c)] = "None";
  t.startRow = 2;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string>& row = t.cells[r + 2];
    row[0] = std::to_string(r + 1);
    std::copy(rows[r].begin(), rows[r].end(), row.begin() + 1);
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
  int parColumn[4] = {-1, -1, -1, -1};
  bool parLog[4] = {false, false, false, false};
  if (table.cells.size() < 2) return {};
  for (int c = 1; c < table.columns; ++c) {
    const std::string& type = table.cells[0][static_cast<size_t>(c)];
    const std::string& unit = table.cells[1][static_cast<size_t>(c)];
    if (type == "Z") {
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
      columns.push_back(parColumn[k]);
    }
  if (zColumn < 0 || curves.empty()) return {};
  const int last = static_cast<int>(table.cells.size()) - 1;
  const int start = std::clamp(table.startRow < 0 ? 2 : table.startRow, 0, last + 1);
  const int end = std::min(table.endRow < 0 ? last : table.endRow, last);
  for (int r = start; r <= end; ++r) {
    const auto& row = table.cells[static_cast<size_t>(r)];
    const double z = StrToValue(row[static_cast<size_t>(zColumn)]);
    if (z == NoValue) continue;
    for (size_t k = 0; k < curves.size(); ++k) {
      const double v = StrToValue(row[static_cast<size_t>(columns[k])]);
      if (v == NoValue || v == -9999.0 || std::fabs(v - lasNull) <= 0.01) continue;
      curves[k].points.Append(complex{std::fabs(z) * zFactor, v});
    }
  }
  return curves;
}

int TakeLoggingCurves(BoreholeList& list, int current, const std::vector<BuiltCurve>& curves,
                      const std::string& fileName) {
  if (current < 0 || current >= list.Length()) return current;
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

arofcomplexM ReadTextLog(const std::string& path, double depthFactor) {
  arofcomplexM pairs;
  for (const std::string& line : Lines(path)) {
    const arofdoubleM v = SplitToDoubles(line, 0);
    if (v.Length() >= 2) pairs.Append(complex{v[0] * depthFactor, v[1]});
  }
  return pairs.Length() < 4 ? arofcomplexM() : pairs;
}

}  // namespace qv
