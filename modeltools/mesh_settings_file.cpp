/*
 * Writes the mesh nodes and settings as three lines of text and reads them back. The first two
 * lines hold the x and depth nodes, the third the settings, whose meaning depends on position
 * alone, so writer and reader must keep the same field order. Reading splits off at most three
 * lines, turns each into numbers and passes the settings through range checks, so a value that
 * does not fit leaves a setting as it was or, for a step, clears it.
 */
#include "modeltools/mesh_settings_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

// More nodes than this in one line is no mesh the dialog can build.
constexpr std::size_t kMaxFileNodes = 100000;

std::string NodeLine(const char* lead, const std::vector<double>& nodes) {
  std::string line = lead;
  for (const double v : nodes) line += ' ' + FormatValue(v, 4, true);
  return line;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Text ending in a line break after the second line yields an empty third line, which holds too
  // few numbers to change any setting.
  while (start <= text.size() && lines.size() < 3) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// StrToValue gives the no-value mark both for text that is no number and for the mark
// itself, which the file carries for a step that is not set.
bool IsNoValueMark(std::string_view text) {
  // The whole field must parse and equal NoValue; a number followed by other characters does not
  // count as the mark.
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && v == NoValue;
}

// The numbers of a line; fields that are no number ("X", "Z") are skipped.
std::vector<double> Numbers(std::string_view line) {
  std::vector<double> values;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i == start) continue;
    const std::string_view field = line.substr(start, i - start);
    const double v = StrToValue(field);
    // The mark has to stay in the list: dropping an unset step would shift each later setting one
    // place to the left.
    if ((v != NoValue && std::isfinite(v)) || IsNoValueMark(field)) values.push_back(v);
  }
  return values;
}

void TakeReal(double v, double lower, double upper, double& field) {
  // NaN fails both comparisons, so the field keeps its value.
  if (v >= lower && v <= upper) field = v;
}
void TakeInt(double v, int lower, int upper, int& field) {
  // The range is tested on the rounded double, before the cast, so a huge number never reaches the
  // conversion to int.
  const double r = std::nearbyint(v);
  if (r >= lower && r <= upper) field = static_cast<int>(r);
}
void TakeStep(double v, double lower, double upper, double& field) {
  // Unlike the other two, this clears the field when the value does not fit, so a file without a
  // step also removes one set earlier.
  field = (v >= lower && v <= upper) ? v : NoValue;
}

}  // namespace

std::string MeshSettingsFileText(const MeshConstructorState& s,
                                 const std::vector<double>& xNodes,
                                 const std::vector<double>& zNodes) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  std::string text = NodeLine("X", xNodes) + "\n" + NodeLine("Z", zNodes) + "\n";
  text += DefaultRealText(s.ThicknessFactor) + ' ' + DefaultRealText(s.FirstLayerHeight) + ' ' +
          std::to_string(s.LayerCount) + ' ' + std::to_string(s.MinCellsBetweenElectrodes) + ' ' +
          DefaultRealText(s.XStep) + ' ' + DefaultRealText(s.ZStep) + ' ' +
          std::to_string(s.RegularNodeCount) + ' ' + flag(s.RegularByCount) + ' ' +
          flag(s.RegularHorizontal) + ' ' + flag(s.InElec) + ' ' + flag(s.RegularVertical) + ' ' +
          flag(s.RegularByCount) + "\n";
  return text;
}

// Nodes and settings are taken independently: the third line can change `s` even when the node
// lists are not Usable.
MeshSettingsFileNodes ReadMeshSettingsFileText(std::string_view text, MeshConstructorState& s) {
  const std::vector<std::string_view> lines = Lines(text);
  MeshSettingsFileNodes out;
  if (lines.size() >= 2) {
    // Lines are told apart by their order; the leading letter is skipped as a field that is no
    // number.
    out.XNodes = Numbers(lines[0]);
    out.ZNodes = Numbers(lines[1]);
    std::sort(out.XNodes.begin(), out.XNodes.end());
    std::sort(out.ZNodes.begin(), out.ZNodes.end());
    // Three nodes is also the least BuildVerticalNodes accepts from a file. The lists are returned
    // even when this is false, so callers need to look at Usable.
    out.Usable = out.XNodes.size() >= 3 && out.ZNodes.size() >= 3 &&
                 out.XNodes.size() <= kMaxFileNodes && out.ZNodes.size() <= kMaxFileNodes;
  }
  if (lines.size() >= 3) {
    const std::vector<double> v = Numbers(lines[2]);
    // The first six settings come together or not at all; those after them are optional and keep
    // their current values when the line ends early.
    if (v.size() >= 6) {
      const std::size_t n = v.size();
      TakeReal(v[0], kMinThicknessFactor, kMaxThicknessFactor, s.ThicknessFactor);
      TakeReal(v[1], kMinFirstLayerHeight, kMaxFirstLayerHeight, s.FirstLayerHeight);
      TakeInt(v[2], kMinLayerCount, kMaxLayerCount, s.LayerCount);
      TakeInt(v[3], 0, kMaxMinCells, s.MinCellsBetweenElectrodes);
      TakeStep(v[4], kMinXStep, kMaxXStep, s.XStep);
      TakeStep(v[5], kMinZStep, kMaxZStep, s.ZStep);
      if (n > 6) TakeInt(v[6], kMinRegularNodeCount, kMaxRegularNodeCount, s.RegularNodeCount);
      if (n > 7) s.RegularByCount = std::nearbyint(v[7]) != 0.0;
      if (n > 8) s.RegularHorizontal = std::nearbyint(v[8]) != 0.0;
      if (n > 9) s.InElec = std::nearbyint(v[9]) != 0.0;
      if (n > 10) s.RegularVertical = std::nearbyint(v[10]) != 0.0;
      // The writer puts RegularByCount in both the eighth and the twelfth place; when the two
      // differ, this later one decides.
      if (n > 11) s.RegularByCount = std::nearbyint(v[11]) != 0.0;
    }
  }
  return out;
}

}  // namespace qv
