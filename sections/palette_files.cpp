/*
 * Reads colour palettes from two text formats and writes them in one of them. Loading picks the
 * format by extension, takes the whole file into memory as lines, and parses these into local
 * lists; the palette's ticks are replaced only after parsing has succeeded, so a refused file
 * leaves the old ones in place. Saving puts the tick count first, which LoadCsf needs to know how
 * many lines to take.
 */
#include "sections/palette_files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/file_table.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/map" has no extension. The result
  // includes the dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The limits come before the cast, because converting a double outside the int range is undefined;
// infinities and NaN become 0.
std::int32_t RoundColor(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), double(INT_MIN), double(INT_MAX)));
}

bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  TextFile file;
  file.Bind(fileName);
  file.OpenForReading();
  if (file.IOResult() != 0) return false;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  // The loop ends the same way at the end of the file and on an error, so the result is asked
  // afterwards.
  const bool ok = file.IOResult() == 0;
  file.Close();
  return ok;
}

bool LoadCsf(TGradPalette& palette, const std::vector<std::string>& lines) {
  if (lines.empty()) return false;
  const arofdoubleM head = SplitToDoubles(lines[0], 0);
  // Written as a negation so that NaN is refused along with negative counts.
  if (head.Length() == 0 || !(head[0] >= 0)) return false;
  // The count is trusted only as far as the file has lines for it.
  const size_t count = static_cast<size_t>(std::min(head[0], double(lines.size() - 1)));
  std::vector<std::int32_t> colors;
  std::vector<double> positions;
  for (size_t i = 1; i <= count; ++i) {
    const arofdoubleM v = SplitToDoubles(lines[i], 0);
    // A line without two numbers ends the list, and the ticks before it are kept.
    if (v.Length() < 2) break;
    // A position far out of range (the no-value mark among them) is a damaged file.
    if (!TickPositionInRange(v[1])) return false;
    colors.push_back(RoundColor(v[0]));
    positions.push_back(v[1]);
  }
  if (colors.empty()) return false;
  const int n = static_cast<int>(colors.size());
  palette.TickColors = arofintM(n);
  palette.TickPositions = arofdoubleM(n);
  for (int i = 0; i < n; ++i) {
    palette.TickColors[i] = colors[static_cast<size_t>(i)];
    palette.TickPositions[i] = positions[static_cast<size_t>(i)];
  }
  return true;
}

bool LoadClr(TGradPalette& palette, const std::vector<std::string>& lines) {
  std::vector<std::int32_t> colors;
  for (const std::string& line : lines) {
    const arofdoubleM v = SplitToDoubles(line, 0);
    if (v.Length() < 4) continue;  // headers: a name and two numbers
    // Limiting each channel to 0..255 keeps it out of its neighbours' bytes. A line "0 255 128 0"
    // gives 255 + 128 * 256 = 33023.
    auto channel = [](double c) { return std::clamp(RoundColor(c), 0, 255); };
    colors.push_back(channel(v[1]) | channel(v[2]) << 8 | channel(v[3]) << 16);
  }
  if (colors.empty()) return false;
  const int n = static_cast<int>(colors.size());
  palette.TickColors = arofintM(n);
  for (int i = 0; i < n; ++i) palette.TickColors[i] = colors[static_cast<size_t>(i)];
  // The old positions belong to the previous ticks, so they are dropped before the new ones are
  // spread.
  palette.TickPositions = arofdoubleM();
  palette.EnsureTickPositions();
  return true;
}

}  // namespace

bool LoadPaletteFile(TGradPalette& palette, const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext != ".csf" && ext != ".clr") return false;
  std::vector<std::string> lines;
  if (!ReadLines(fileName, lines)) return false;
  return ext == ".csf" ? LoadCsf(palette, lines) : LoadClr(palette, lines);
}

std::string CsfFileName(const std::string& chosenName) {
  const std::string ext = LowerExtension(chosenName);
  // Lowering the case keeps the length, so the extension's size cuts the original name correctly:
  // "Map.CLR" becomes "Map.csf".
  const std::string stem =
      ext.empty() ? chosenName : chosenName.substr(0, chosenName.size() - ext.size());
  return stem + ".csf";
}

bool SavePaletteFile(const TGradPalette& palette, const std::string& chosenName) {
  TextFile file;
  file.Bind(CsfFileName(chosenName));
  file.OpenForWriting();
  if (file.IOResult() != 0) return false;
  const int n = palette.TickColors.Length();
  file.WriteLine(std::to_string(n));
  for (int i = 0; i < n; ++i) {
    // A tick without a position is written at 0, so the count in the first line still holds.
    const double p = i < palette.TickPositions.Length() ? palette.TickPositions[i] : 0.0;
    file.WriteLine(std::to_string(palette.TickColors[i]) + " " + DefaultRealText(p));
  }
  const bool written = file.IOResult() == 0;
  file.Close();
  // Asked again after Close, so an error while closing also counts as failure.
  return written && file.IOResult() == 0;
}

}  // namespace qv
