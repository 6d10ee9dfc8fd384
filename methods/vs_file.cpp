/*
 * Flattens shots and their receivers into one table row per arrival, repeating the shot's position
 * on each row, and saves the table for ImportVsFile's caller.
 */
#include "methods/vs_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"

namespace qv {

std::string VsFileToFirstArrivalText(const std::vector<std::string>& lines) {
  std::string text = "sx sz rx ft\n";
  const std::size_t count = lines.size();
  std::size_t i = 2;  // two header lines
  while (i < count) {
    const arofdoubleM shot = SplitToDoubles(lines[i++], 0);
    if (shot.Length() < 3) continue;
    const double sx = shot[0];
    const double sz = shot[2] == NoValue ? 0.0 : shot[2];
    const double n = std::nearbyint(shot[1]);  // half to even
    // Capped at the lines left: a count of 24 with 10 lines remaining reads 10, so i cannot pass
    // the end. A zero, negative or NaN count reads none.
    const std::size_t receivers =
        n > 0 ? static_cast<std::size_t>(std::fmin(n, static_cast<double>(count - i))) : 0;
    for (std::size_t r = 0; r < receivers; ++r) {
      const arofdoubleM receiver = SplitToDoubles(lines[i++], 0);
      if (receiver.Length() < 2) continue;
      // Adding 0.0 turns the -0.0 of a surface shot into plain 0, so no minus sign can reach the
      // text.
      text += DefaultRealText(sx) + " " + DefaultRealText(-std::fabs(sz) + 0.0) + " " +
              DefaultRealText(receiver[0]) + " " + DefaultRealText(receiver[1]) + "\n";
    }
  }
  return text;
}

std::string ImportVsFile(const std::string& vsFile, const std::string& folder) {
  const auto lines = ReadTextLines(vsFile);
  if (!lines) {
    platform::ShowMessage("The file " + vsFile + " could not be read.");
    return {};
  }
  const std::string table = (std::filesystem::path(folder) / "tmp.st").string();
  if (!platform::WriteFileReplacing(table, VsFileToFirstArrivalText(*lines))) return {};
  return table;
}

}  // namespace qv
