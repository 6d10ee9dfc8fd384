/*
 * Copies parts of a section's layer 0 grid out to text and reads them back in. SelectionText and
 * LoadSelectionText work on cell offsets, ExtractLogText and LoadLogText on distances and depths.
 * All four ask HasGrid first, since the code after it indexes the grid and the depth nodes up to
 * LastColumn and LastRow. The two loaders skip lines they cannot use, clamp each value and write
 * straight into the section, so their result tells the caller whether cells were written.
 */
#include "presentation/model_parts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "numeric/number_text.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// The log's last layer reaches down this far.
constexpr double kBottomless = 1e19;

// Dropping a trailing '\r' makes CR LF and LF texts split alike. A line break at the very end adds
// no empty line.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Usable(double v) {
  return v != NoValue && std::isfinite(v);
}

// Row r spans z[r] to z[r + 1], so LastRow 4 needs six depth nodes. The test covers the number of
// grid columns, not the length of each.
bool HasGrid(const ModelSectionData& s) {
  return s.LastColumn >= 0 && s.LastRow >= 0 && !s.ValueLayers.IsEmpty() &&
         s.ValueLayers[0].Length() > s.LastColumn && s.ZNodes.Length() > s.LastRow + 1;
}

bool IsSelected(const ModelSectionData& s, int c, int r) {
  return c < s.Selected.Length() && r < s.Selected[c].Length() && s.Selected[c][r];
}

// One usable line of a log. Its first number, the mid-depth, is not kept, as only top and bottom
// enter the overlap.
struct LogLayer {
  double value, top, bottom;
};

std::vector<LogLayer> LogLayers(const std::string& text) {
  std::vector<LogLayer> layers;
  for (const std::string& line : TextLines(text)) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (n.Length() != 4 || !std::all_of(n.begin(), n.end(), Usable)) continue;
    // A value of 0 or less has no conductance to sum.
    if (n[1] <= 0.0) continue;
    layers.push_back({n[1], n[2], n[3]});
  }
  // This comes after the filtering, so the last layer kept is extended, even if rejected lines
  // follow it in the text.
  if (!layers.empty()) layers.back().bottom = kBottomless;
  return layers;
}

}  // namespace

std::string ExactScientific(double value) {
  char buffer[64];
  // Without a precision argument to_chars gives the shortest digits that read back to the same
  // double, whatever the locale. It writes no terminating zero, hence the string is built up to
  // result.ptr.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, result.ptr);
}

std::string SelectionText(const ModelSectionData& s) {
  if (!HasGrid(s)) return {};
  // Column and row minimum are found separately, so the corner need not be selected itself. Cells
  // (3, 7) and (5, 2) give the corner (3, 2) and the offsets "0 5" and "2 0".
  int minColumn = 1000000, minRow = 1000000;
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r)
      if (IsSelected(s, c, r)) {
        minColumn = std::min(minColumn, c);
        minRow = std::min(minRow, r);
      }
  std::string text;
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r)
      if (IsSelected(s, c, r))
        text += std::to_string(c - minColumn) + " " + std::to_string(r - minRow) + " " +
                ExactScientific(s.ValueLayers[0][c][r]) + " \r\n";
  return text;
}

int LoadSelectionText(ModelSectionData& s, const std::string& text) {
  if (!HasGrid(s)) return 0;
  int anchorColumn = 100000, anchorRow = 100000;
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r)
      if (IsSelected(s, c, r)) {
        anchorColumn = std::min(anchorColumn, c);
        anchorRow = std::min(anchorRow, r);
      }
  if (anchorColumn == 100000) anchorColumn = anchorRow = 0;
  int written = 0;
  for (const std::string& line : TextLines(text)) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (n.Length() < 3 || !Usable(n[0]) || !Usable(n[1]) || !Usable(n[2])) continue;
    // The offsets are checked as reals: a huge one must not wrap into the grid.
    const double column = std::nearbyint(n[0]) + anchorColumn;
    const double row = std::nearbyint(n[1]) + anchorRow;
    if (column < 0 || column > s.LastColumn || row < 0 || row > s.LastRow) continue;
    // The cast waits for the range check, since converting a real beyond the range of int is
    // undefined.
    const int c = static_cast<int>(column), r = static_cast<int>(row);
    if (r >= s.ValueLayers[0][c].Length()) continue;
    // A cell named by two lines ends with the later value and counts twice in the result.
    s.ValueLayers[0][c][r] = ClampParameter(n[2]);
    ++written;
  }
  return written;
}

// Each column owns its left node but not its right one: with nodes 0, 10, 20 the distance 10 gives
// column 1, and 20 gives -1.
int ColumnOfDistance(const arofdoubleM& x, double d) {
  for (int i = 0; i + 1 < x.Length(); ++i)
    if (x[i] <= d && d < x[i + 1]) return i;
  return -1;
}

std::string ExtractLogText(const ModelSectionData& s, double minimum, double maximum) {
  if (!HasGrid(s)) return {};
  int first = ColumnOfDistance(s.XNodes, minimum), last = ColumnOfDistance(s.XNodes, maximum);
  if (first < 0 || last < 0) return {};
  if (first > last) std::swap(first, last);
  last = std::min(last, s.LastColumn);
  std::string text;
  const arofdoubleM& z = s.ZNodes;
  for (int r = 0; r <= s.LastRow; ++r) {
    double sum = 0.0;
    int count = 0;
    for (int c = first; c <= last; ++c)
      if (r < s.ValueLayers[0][c].Length()) {
        sum += s.ValueLayers[0][c][r];
        ++count;
      }
    if (count == 0) continue;
    // A plain mean in which column widths play no part: cells of 10 and 30 give 20.
    text += ExactScientific((z[r] + z[r + 1]) / 2.0) + " " + ExactScientific(sum / count) + " " +
            ExactScientific(z[r]) + " " + ExactScientific(z[r + 1]) + "\r\n";
  }
  return text;
}

bool LoadLogText(ModelSectionData& s, const std::string& text, double minimum, double maximum) {
  if (!HasGrid(s)) return false;
  const int first = ColumnOfDistance(s.XNodes, minimum), last = ColumnOfDistance(s.XNodes, maximum);
  if (first < 0 || last < 0 || last < first) return false;
  const std::vector<LogLayer> layers = LogLayers(text);
  const arofdoubleM& z = s.ZNodes;
  bool changed = false;
  for (int r = 0; r <= s.LastRow; ++r) {
    // Each layer counts with its overlap of the row, once, however many log
    // boundaries the row holds.
    double thickness = 0.0, conductance = 0.0;
    for (const LogLayer& l : layers) {
      // A layer from 5 to 15 on a row from 10 to 20 overlaps by 15 - 10 = 5. The difference is
      // zero or negative when the two do not meet.
      const double overlap = std::min(l.bottom, z[r + 1]) - std::max(l.top, z[r]);
      if (overlap <= 0.0) continue;
      thickness += overlap;
      conductance += overlap / l.value;
    }
    // For a row from 10 to 20 with value 10 down to 15 and 40 below, the thickness is 10 and the
    // conductance 5/10 + 5/40 = 0.625, so the row gets 16 before clamping. The negated comparisons
    // also turn away NaN.
    if (!(thickness > 0.0) || !(conductance > 0.0)) continue;
    const double value = ClampParameter(thickness / conductance);
    for (int c = first; c <= last && c <= s.LastColumn; ++c)
      if (r < s.ValueLayers[0][c].Length()) s.ValueLayers[0][c][r] = value;
    changed = true;
  }
  return changed;
}

}  // namespace qv
