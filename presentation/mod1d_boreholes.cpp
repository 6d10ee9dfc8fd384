/*
 * Turns the lines of a sounding file into borehole columns showing one chosen parameter.
 * KeysPresent matches a fixed key table against the lines, and its result serves both the list of
 * choices offered and the entry that the returned index picks, so both follow the table's order.
 * Load1dcarotd then moves a single line index through the file: first the head up to the
 * "sounding_number" line for the length unit, then one block per "title" line. Each block is
 * gathered completely before it is checked, because its lines may come in different orders.
 */
#include "presentation/mod1d_boreholes.h"

#include <algorithm>
#include <cmath>

#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// A null otherKey means that the parameter has one spelling. The fields kind, dataIndex and
// logValues are copied into each borehole built for the parameter.
struct ParameterKey {
  const char* choice;
  const char* key;
  const char* otherKey;
  int kind;
  int dataIndex;
  bool logValues;
};

constexpr ParameterKey kKeys[] = {
    {"Vs", "par_vs", nullptr, 1, 2, false},     {"Vp", "par_vp", nullptr, 1, 2, false},
    {"rho", "par_ro", "par_rho", 3, 0, true},   {"eta", "par_eta", "par_etha", 3, 1, false},
    {"grav", "par_grav", nullptr, 1, 2, false}, {"mag", "par_mag", nullptr, 1, 2, false},
};

// Expects a line already in lower case, as the keys are. Lines with "range" are refused first
// because they may contain the same key without holding layer values.
bool HasKey(const std::string& lower, const ParameterKey& k) {
  if (Contains(lower, "range")) return false;
  return Contains(lower, k.key) || (k.otherKey && Contains(lower, k.otherKey));
}

std::vector<const ParameterKey*> KeysPresent(const std::vector<std::string>& lines) {
  std::vector<const ParameterKey*> present;
  for (const ParameterKey& k : kKeys)
    if (std::any_of(lines.begin(), lines.end(),
                    [&](const std::string& line) { return HasKey(LowerCaseAscii(line), k); }))
      present.push_back(&k);
  return present;
}

}  // namespace

std::vector<std::string> SoundingParameterChoices(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const ParameterKey* k : KeysPresent(lines)) names.emplace_back(k->choice);
  return names;
}

bool Load1dcarotd(const std::vector<std::string>& raw,
                  const std::function<int(const std::vector<std::string>&)>& choose,
                  std::vector<SoundingBorehole>& result) {
  const std::vector<const ParameterKey*> present = KeysPresent(raw);
  if (present.empty()) return false;
  int pick = 0;
  if (present.size() > 1 && choose) {
    std::vector<std::string> names;
    for (const ParameterKey* k : present) names.emplace_back(k->choice);
    // An index outside the list, such as -1, is moved to the nearest valid one, so present[pick]
    // stays within bounds.
    pick = std::clamp(choose(names), 0, static_cast<int>(present.size()) - 1);
  }
  const ParameterKey& key = *present[pick];

  std::vector<std::string> lines;
  for (const std::string& line : raw) lines.push_back(LowerCaseAscii(line));
  const int count = static_cast<int>(lines.size());
  double factor = 1.0;
  int k = 0;
  // The unit counts only above the "sounding_number" line; without a "km" unit there, lengths are
  // taken as they stand.
  for (; k < count && !Contains(lines[k], "sounding_number"); ++k)
    if (Contains(lines[k], "units") && Contains(lines[k], "km")) factor = 1000.0;
  if (k >= count) return false;
  while (k < count && !Contains(lines[k], "title")) ++k;

  std::vector<SoundingBorehole> boreholes;
  int planPoints = 0;
  complex lastPlan{NoValue, NoValue};
  double lastZ = NoValue;
  while (k < count) {
    double position = NoValue;
    arofdoubleM values, thickness;
    // Stops on the next title line without consuming it; the ++k of the next block steps over it.
    // The "continue" statements below therefore cannot repeat a block.
    for (++k; k < count && !Contains(lines[k], "title"); ++k) {
      const std::string& line = lines[k];
      const arofdoubleM n = SplitToDoubles(line, 0);
      if (Contains(line, "line_pos")) {
        if (!n.IsEmpty()) position = n[0];
      } else if (Contains(line, "_xyz")) {
        ++planPoints;
        const bool full = n.Length() >= 3;
        lastPlan = full ? complex{n[0] * factor, n[1] * factor} : complex{NoValue, NoValue};
        lastZ = full ? n[2] * factor : NoValue;
      } else if (HasKey(line, key)) {
        values = n;
      } else if (Contains(line, "par_thick") && !Contains(line, "range")) {
        thickness = n;
      }
    }
    // The last layer has no thickness of its own, so three values need exactly two thicknesses.
    if (position == NoValue || values.IsEmpty() || values.Length() != thickness.Length() + 1)
      continue;
    // A logarithmic column cannot show a value that is not positive.
    if (key.logValues &&
        std::any_of(values.begin(), values.end(), [](double v) { return !(v > 0); }))
      continue;
    SoundingBorehole b;
    b.Position = position * factor;
    if (planPoints == static_cast<int>(boreholes.size()) + 1) {
      b.X = lastPlan.re;
      b.Y = lastPlan.im;
      b.Z = lastZ;
    }
    b.Kind = key.kind;
    b.DataIndex = key.dataIndex;
    b.LogValues = key.logValues;
    double top = 0.0;
    for (int i = 0; i < values.Length(); ++i) {
      const bool last = i + 1 == values.Length();
      // Thicknesses 2 and 3 with factor 1 give the bottoms 2, 5 and 5.5, the last being 1.1 times
      // 5.
      const double bottom = last ? 1.1 * top : top + thickness[i] * factor;
      b.Curve.Append(complex{top, values[i]});
      b.Curve.Append(complex{bottom, values[i]});
      b.Depths.Append(bottom);
      b.LayerColors.Append(0);
      b.LayerPatterns.Append(0);
      b.LayerTexts.Append(std::string());
      b.LayerTexts.Append(std::string());
      top = bottom;
    }
    // Curve keeps the values of the file while the display copy takes logarithms. The minimum and
    // maximum are those of the displayed values, so they are logarithms too when LogValues is set.
    b.DisplayCurve = CopyComplexes(b.Curve);
    for (complex& p : b.DisplayCurve) {
      if (b.LogValues) p.im = std::log(p.im);
      b.ValueMin = std::min(b.ValueMin, p.im);
      b.ValueMax = std::max(b.ValueMax, p.im);
    }
    boreholes.push_back(std::move(b));
  }
  // Earlier returns leave the caller's list untouched. From here the result is true even if no
  // sounding passed the checks and the list is empty.
  result = std::move(boreholes);
  return true;
}

}  // namespace qv
