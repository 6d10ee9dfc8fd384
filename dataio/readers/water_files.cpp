/*
 * Reads the depth rows, water resistivity and kind number of a water file into one structure, and
 * finds companion files by their extension. Every row with two numbers feeds the depth list, and a
 * third number also feeds the second list.
 */
#include "dataio/readers/water_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "dataio/point_sets.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

WaterFile ReadWaterFile(const std::string& fileName) {
  WaterFile w;
  const auto lines = ReadTextLines(fileName);
  if (!lines) return w;
  for (const std::string& raw : *lines) {
    if (!raw.empty() && raw[0] == ';') continue;
    std::string line = LowerCaseAscii(raw);
    if (Contains(line, "waterres")) {
      // With the "=" blanked, "waterres=25" splits into a word and the number 25.
      std::replace(line.begin(), line.end(), '=', ' ');
      const arofdoubleM n = SplitToDoubles(line, 0);
      if (n.Length() == 1 && std::isfinite(n[0]) && n[0] > 0) w.resistivity = n[0];
    }
    const arofdoubleM n = SplitToDoubles(CommasToBlanks(line), 0);
    if (n.Length() == 1 && w.kind == -1) {
      // A number out of range gives 0 instead of -1, so a later line does not replace it.
      w.kind =
          std::isfinite(n[0]) && std::fabs(n[0]) < 1e9 ? static_cast<int>(std::nearbyint(n[0])) : 0;
    }
    if (n.Length() >= 2) {
      w.rows.push_back(n);
      w.depths.Append({n[0], n[1]});
      if (n.Length() >= 3) w.secondDepths.Append({n[0], n[2]});
    }
  }
  SortPointsByX(w.depths);
  SortPointsByX(w.secondDepths);
  return w;
}

std::string SiblingFile(const std::string& fileName, const std::string& lowerExtension) {
  // With an error code the file checks do not throw; a failed check counts as no file.
  std::error_code ec;
  std::string name = ChangeExtension(fileName, lowerExtension);
  if (std::filesystem::is_regular_file(name, ec)) return name;
  std::string upper = lowerExtension;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  name = ChangeExtension(fileName, upper);
  if (std::filesystem::is_regular_file(name, ec)) return name;
  return {};
}

}  // namespace qv
