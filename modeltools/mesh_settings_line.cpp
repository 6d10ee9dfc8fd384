/*
 * Turns the mesh constructor's state into one line of items and reads such a line back by
 * position. The order of the writer's item array is the index order of the reader, so an item
 * added or moved in one must change in the other. On reading, the line is split at blanks and each
 * item used goes through a Take helper, which parses it, tests it against limits and then writes
 * the field. ConfineMeshSettings does a similar range test on a whole state without any text,
 * falling back to the values of a default-constructed state.
 */
#include "modeltools/mesh_settings_line.h"

#include <cmath>
#include <vector>

#include "numeric/number_text.h"

namespace qv {

namespace {

std::string RealText(double v) {
  // ValueToText writes the no-value mark as "*"; the line carries it as a number.
  return v == NoValue ? std::string("123456789") : ValueToText(v, 15);
}

// The items are views into the line, so the line's characters must outlive them. A run of spaces
// and tabs counts as one separator and blanks at the ends give no item: " 1  2 " yields "1" and
// "2".
std::vector<std::string_view> SplitAtBlanks(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) items.push_back(line.substr(start, i - start));
  }
  return items;
}

// An infinity or NaN becomes NoValue, so the Take helpers need only one test for an unusable
// number.
double Number(std::string_view text) {
  const double v = StrToValue(text);
  return std::isfinite(v) ? v : NoValue;
}

// Both limits are inclusive, and a refused value leaves the field as it was.
void TakeReal(std::string_view text, double lower, double upper, double& field) {
  const double v = Number(text);
  if (v != NoValue && v >= lower && v <= upper) field = v;
}

void TakeInt(std::string_view text, int lower, int upper, int& field) {
  const double v = Number(text);
  if (v == NoValue) return;
  // Rounding comes before the range test, so 3.6 is judged and stored as 4. The test in turn comes
  // before the cast, which is undefined for a double too large for an int.
  const double r = std::nearbyint(v);
  if (r >= lower && r <= upper) field = static_cast<int>(r);
}

void TakeBool(std::string_view text, bool& field) {
  const double v = Number(text);
  // The number is rounded first: 0.4 reads as false, 0.6 and -1 as true.
  if (v != NoValue) field = std::nearbyint(v) != 0.0;
}

// A step within its bounds, else not set.
void TakeStep(std::string_view text, double lower, double upper, double& field) {
  const double v = Number(text);
  field = (v != NoValue && v >= lower && v <= upper) ? v : NoValue;
}

// The Minimum and Maximum texts; a number that differs from the shown electrode end
// moves that end.
void TakeEnd(std::string_view text, std::string& field, MeshConstructorState& s, bool first) {
  const double v = Number(text);
  if (v == NoValue || std::abs(v) > kMaxPosition) return;
  // The text is kept as it was read even when there are no electrodes whose end it could move.
  field = std::string(text);
  if (s.ElectrodeX.empty()) return;
  double& end = first ? s.ElectrodeX.front() : s.ElectrodeX.back();
  // The comparison is between texts, so a text equal to the one formatted from the end leaves the
  // stored coordinate alone instead of replacing it with the reparsed number.
  if (field != FormatValue(end, 1, true)) end = v;
}

}  // namespace

std::string MeshSettingsText(const MeshConstructorState& s) {
  const std::string items[] = {
      RealText(s.ThicknessFactor),
      RealText(s.FirstLayerHeight),
      RealText(s.MaxDepth),
      std::to_string(s.LayerCount),
      std::to_string(s.DoubledLayerCount),
      std::to_string(s.MinCellsBetweenElectrodes),
      std::to_string(s.RegularByCount ? 1 : 0),
      std::to_string(s.RegularNodeCount),
      RealText(s.XStep),
      RealText(s.ZStep),
      std::to_string(s.InElec ? 1 : 0),
      std::to_string(s.RegularHorizontal ? 1 : 0),
      std::to_string(s.RegularVertical ? 1 : 0),
      std::to_string(s.LayerCount),
      s.MinimumText,
      s.MaximumText,
      s.SettingsFileName,
      std::to_string(s.MaxAdditionalNumber),
  };
  std::string line;
  for (const std::string& item : items) {
    if (item.empty()) continue;  // the reader splits at runs of blanks
    if (!line.empty()) line += ' ';
    line += item;
  }
  return line;
}

void ApplyMeshSettingsText(std::string_view line, MeshConstructorState& s) {
  const std::vector<std::string_view> it = SplitAtBlanks(line);
  const std::size_t n = it.size();
  // Leaving here keeps a blank line from reaching the reset of the additional-number limit further
  // down.
  if (n == 0) return;
  if (n > 0) TakeReal(it[0], kMinThicknessFactor, kMaxThicknessFactor, s.ThicknessFactor);
  if (n > 1) TakeReal(it[1], kMinFirstLayerHeight, kMaxFirstLayerHeight, s.FirstLayerHeight);
  if (n > 2) TakeReal(it[2], 0.0, kMaxPosition, s.MaxDepth);
  if (n > 3) TakeInt(it[3], kMinLayerCount, kMaxLayerCount, s.LayerCount);
  if (n > 4) TakeInt(it[4], 0, 2 * kMaxLayerCount, s.DoubledLayerCount);
  if (n > 5) TakeInt(it[5], 0, kMaxMinCells, s.MinCellsBetweenElectrodes);
  if (n > 6) TakeBool(it[6], s.RegularByCount);
  if (n > 7) TakeInt(it[7], kMinRegularNodeCount, kMaxRegularNodeCount, s.RegularNodeCount);
  if (n > 8) TakeStep(it[8], kMinXStep, kMaxXStep, s.XStep);
  if (n > 9) TakeStep(it[9], kMinZStep, kMaxZStep, s.ZStep);
  if (n > 10) TakeBool(it[10], s.InElec);
  if (n > 11) TakeBool(it[11], s.RegularHorizontal);
  if (n > 12) TakeBool(it[12], s.RegularVertical);
  // The layer count is written twice, as items 3 and 13. This one is read later, so it wins when
  // both are in range.
  if (n > 13) TakeInt(it[13], kMinLayerCount, kMaxLayerCount, s.LayerCount);
  if (n > 14) TakeEnd(it[14], s.MinimumText, s, true);
  if (n > 15) TakeEnd(it[15], s.MaximumText, s, false);
  // With no file name (the usual case) the line has 17 items and the last is the
  // additional-number limit; the name itself is never taken from a line.
  s.MaxAdditionalNumber = 5;
  // A line of 1 to 16 items therefore ends with a limit of 5, whatever the state held before.
  if (n == 17) TakeInt(it[16], 0, kMaxAdditionalLimit, s.MaxAdditionalNumber);
  if (n >= 18) TakeInt(it[17], 0, kMaxAdditionalLimit, s.MaxAdditionalNumber);
}

void ConfineMeshSettings(MeshConstructorState& s) {
  const MeshConstructorState fresh;
  auto real = [](double& v, double lo, double hi, double fallback) {
    // The test is negated so that NaN, which fails both comparisons, also takes the fallback.
    if (!(v >= lo && v <= hi)) v = fallback;
  };
  auto whole = [](int& v, int lo, int hi, int fallback) {
    if (v < lo || v > hi) v = fallback;
  };
  real(s.StartResistivity, 0.001, 100000.0, fresh.StartResistivity);
  real(s.StartPolarizability, 0.0, 80.0, fresh.StartPolarizability);
  real(s.ThicknessFactor, kMinThicknessFactor, kMaxThicknessFactor, fresh.ThicknessFactor);
  real(s.FirstLayerHeight, kMinFirstLayerHeight, kMaxFirstLayerHeight, fresh.FirstLayerHeight);
  real(s.MaxDepth, 0.0, kMaxPosition, fresh.MaxDepth);
  whole(s.LayerCount, kMinLayerCount, kMaxLayerCount, fresh.LayerCount);
  whole(s.DoubledLayerCount, 0, 2 * kMaxLayerCount, fresh.DoubledLayerCount);
  whole(s.MinCellsBetweenElectrodes, 0, kMaxMinCells, fresh.MinCellsBetweenElectrodes);
  whole(s.RegularNodeCount, kMinRegularNodeCount, kMaxRegularNodeCount, fresh.RegularNodeCount);
  whole(s.NodesNumberField, 0, 50000, fresh.NodesNumberField);
  whole(s.VerticalIntermediateNodes, 0, kMaxVerticalIntermediate, fresh.VerticalIntermediateNodes);
  whole(s.MaxAdditionalNumber, 0, kMaxAdditionalLimit, fresh.MaxAdditionalNumber);
  // NoValue means "not set" and must survive, so it is let through before the bounds are tested; a
  // NaN step fails the bounds and becomes NoValue.
  if (s.XStep != NoValue && !(s.XStep >= kMinXStep && s.XStep <= kMaxXStep)) s.XStep = NoValue;
  if (s.ZStep != NoValue && !(s.ZStep >= kMinZStep && s.ZStep <= kMaxZStep)) s.ZStep = NoValue;
}

}  // namespace qv
