#include "survey/coordinate_import.h"

#include <cmath>
#include <fstream>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"

namespace qv {

void AddUniqueCoordinateRow(std::vector<CoordinateTarget>& rows, const CoordinateTarget& row,
                            double tolerance) {
  if (row.position == NoValue) return;
  for (const CoordinateTarget& r : rows)
    if (std::fabs(r.position - row.position) < tolerance) return;
  rows.push_back(row);
}

void SortCoordinateRows(std::vector<CoordinateTarget>& rows) {
  // Adjacent rows swap while the first is greater: equal positions keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      if (rows[i].position > rows[i + 1].position) {
        std::swap(rows[i], rows[i + 1]);
        swapped = true;
      }
  }
}

bool ReadCoordinateFile(const std::string& fileName, CoordinateFile& file, std::string& message) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    message = "Cannot open the coordinates file " + fileName + ".";
    return false;
  }
  CoordinateFile read;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Commas separate fields where the line holds no number otherwise, or where it is one
    // field with a comma ("10,100": a distance and an altitude, not 10.1).
    const bool oneField = SplitToStrings(line, 0).Length() == 1;
    if (SplitToDoubles(line, 0).IsEmpty() || (oneField && line.find(',') != std::string::npos)) {
      for (char& c : line)
        if (c == ',') c = ' ';
      if (SplitToDoubles(line, 0).IsEmpty()) continue;
    }
    const arofstrM fields = SplitToStrings(line, 0);
    std::vector<std::string> row(fields.begin(), fields.end());
    read.fieldCount = std::max(read.fieldCount, static_cast<int>(row.size()));
    read.rows.push_back(std::move(row));
  }
  file = std::move(read);
  return true;
}

namespace {

// The column of a role: for the key roles the one met first wins (its rightmost column);
// the rightmost altitude column.
struct RoleColumns {
  int distance = -1, x = -1, alt = -1;
};

RoleColumns FindColumns(const std::vector<CoordinateRole>& roles) {
  RoleColumns c;
  for (int i = 0; i < static_cast<int>(roles.size()); ++i) {
    if (roles[i] == CoordinateRole::Distance && c.x < 0) c.distance = i;
    if (roles[i] == CoordinateRole::X && c.distance < 0) c.x = i;
    if (roles[i] == CoordinateRole::Alt) c.alt = i;
  }
  return c;
}

// The number in a field; NoValue for no number or a field the row lacks.
double Field(const std::vector<std::string>& row, int column) {
  if (column < 0 || column >= static_cast<int>(row.size())) return NoValue;
  return StrToValue(row[static_cast<size_t>(column)]);
}

}  // namespace

bool InsertTopography(std::vector<CoordinateTarget>& targets, const CoordinateFile& file,
                      const std::vector<CoordinateRole>& roles, arofcomplexM& line) {
  line = arofcomplexM();
  const RoleColumns c = FindColumns(roles);
  const int key = c.distance >= 0 ? c.distance : c.x;
  // Rows a file of one or two lines does not show, so none of them takes part.
  const std::vector<std::vector<std::string>> noRows;
  const auto& rows = CoordinateFileShown(file) ? file.rows : noRows;

  if (file.rows.size() != targets.size()) {
    if (c.alt < 0) return false;
    std::vector<complex> pairs;
    std::vector<double> xs;
    for (const auto& row : rows) {
      const double k = Field(row, key), alt = Field(row, c.alt);
      if (k == NoValue || alt == NoValue) continue;
      pairs.push_back({k, alt});
      xs.push_back(k);
    }
    if (c.distance < 0)
      for (size_t i = 1; i < pairs.size(); ++i)
        pairs[i].re =
            pairs[i - 1].re + std::hypot(xs[i] - xs[i - 1], pairs[i].im - pairs[i - 1].im);
    line.SetLength(static_cast<int>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) line[static_cast<int>(i)] = pairs[i];
    for (CoordinateTarget& t : targets) t.elevation = InterpolatePairs(line, t.position);
    return true;
  }

  for (size_t r = 0; r < targets.size() && r < rows.size(); ++r) {
    if (key >= 0) targets[r].auxiliary = Field(rows[r], key);
    if (c.alt >= 0) targets[r].elevation = Field(rows[r], c.alt);
  }
  if (c.distance >= 0) {
    for (CoordinateTarget& t : targets) t.position = t.auxiliary;
  } else if (c.x >= 0 && !targets.empty()) {
    targets[0].position = targets[0].auxiliary;
    for (size_t r = 1; r < targets.size(); ++r)
      targets[r].position =
          targets[r - 1].position + std::hypot(targets[r].auxiliary - targets[r - 1].auxiliary,
                                               targets[r].elevation - targets[r - 1].elevation);
  }
  return true;
}

}  // namespace qv
