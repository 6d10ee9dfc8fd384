/*
 * Answers picks and wheel steps on section panes: which reading lies at a point, which readings
 * use an electrode, and which form a sounding curve. PlottedTop and ReadingPlottedAt together
 * define where a reading is drawn, and PickReadingAt relies on both, so they have to change
 * together. SwitchElectrodeWeights writes to the state, while the picking and collecting functions
 * only read it.
 */
#include "presentation/section_clicks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/number_text.h"
#include "presentation/pseudo_points.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Readings closer than this to the point on the pseudo-depth axis are the point's.
constexpr double kDepthTolerance = 0.01;
// An electrode mark names the electrode this close in x and z.
constexpr double kElectrodeTolerance = 1e-5;
// A water surface beyond this depth is no water to draw.

bool UsesElectrode(const source& rec, int r, int e) {
  return rec.aIndex == e || rec.bIndex == e || (r < rec.mIndex.Length() && rec.mIndex[r] == e) ||
         (r < rec.nIndex.Length() && rec.nIndex[r] == e);
}

}  // namespace

double PlottedTop(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                  double x) {
  // Spacing levels are not measured from the surface, so nothing is added on that axis.
  return state.display.PsZAxis == 1 ? 0.0 : SurfaceAt(xNodes, surface, x);
}

bool ReadingPlottedAt(const MainState& state, const grpar& g, double top, double x, double y) {
  // An exact comparison: x has to be the plotted point's own value, not a position converted from
  // the screen.
  if (g.pseudoX != x) return false;
  if (state.display.PsZAxis == 1) {
    const arofdoubleM& levels = state.lists.SpacingLevels;
    return g.spacingLevel >= 0 && g.spacingLevel < levels.Length() && levels[g.spacingLevel] == y;
  }
  // A pseudo-depth of 4 under a top of 1.5 is drawn at 5.5 and matches a y between 5.49 and 5.51.
  return g.pseudoDepth != NoValue && std::abs(y - (g.pseudoDepth + top)) < kDepthTolerance;
}

bool PickReadingAt(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                   double x, double y, const std::function<int(int flat)>& editorRowOf,
                   int currentRow, PickedReading& picked) {
  picked = {};
  const double top = PlottedTop(state, xNodes, surface, x);
  const Asource& sources = state.data.Sources;
  std::vector<PickedReading> matches;
  int flat = 0;
  for (int s = 0; s < sources.Length(); ++s) {
    const auto& receivers = sources[s].receivers;
    bool takenInRecord = false;
    // The flat number advances for readings that do not match too, since editorRowOf expects a
    // number counted over all sources.
    for (int r = 0; r < receivers.Length(); ++r, ++flat) {
      if (!ReadingPlottedAt(state, receivers[r], top, x, y)) continue;
      if (editorRowOf) {
        matches.push_back({s, r, editorRowOf(flat)});
      } else if (!takenInRecord) {
        // Within a record its first reading at the point; the last such record wins.
        takenInRecord = true;
        picked = {s, r, -1};
      }
    }
  }
  if (!editorRowOf) return picked.source >= 0;
  if (matches.empty()) return false;
  // The reading after the one on the current row, round to the first; all on the
  // current row: the last, and the row stays.
  const int n = static_cast<int>(matches.size());
  int current = -1;
  for (int i = 0; i < n && current < 0; ++i)
    if (matches[i].editorRow == currentRow) current = i;
  picked = matches.back();
  for (int k = 1; k <= n; ++k) {
    // With 3 matches and the current one at index 1, the order tried is 2, 0, 1. With none on the
    // current row, current is -1 and the search starts at 0.
    const PickedReading& candidate = matches[(current + k + n) % n];
    if (candidate.editorRow != currentRow) {
      picked = candidate;
      break;
    }
  }
  return true;
}

int SwitchElectrodeWeights(MainState& state, double x, double z, bool left, bool right) {
  const elecarray& electrodes = state.data.Electrodes;
  int e = -1;
  for (int i = 0; i < electrodes.Length() && e < 0; ++i)
    if (std::abs(electrodes[i].x - x) <= kElectrodeTolerance &&
        std::abs(electrodes[i].zModel - z) <= kElectrodeTolerance)
      e = i;
  // -1 means no electrode or no button, while 0 means an electrode that no weighted reading uses.
  if (e < 0 || (!left && !right)) return -1;
  // The right button wins when both are down.
  const double weight = right ? 0.0 : 1.0;
  int changed = 0;
  for (source& rec : state.data.Sources)
    for (int r = 0; r < rec.receivers.Length() && r < rec.weight.Length(); ++r)
      if (UsesElectrode(rec, r, e)) {
        rec.weight[r] = weight;
        ++changed;
      }
  return changed;
}

SoundingCurve CollectSoundingCurve(const MainState& state, double x, double window) {
  SoundingCurve curve;
  const arofdoubleM& levels = state.lists.SpacingLevels;
  const Asource& sources = state.data.Sources;
  for (int s = 0; s < sources.Length(); ++s) {
    const source& rec = sources[s];
    for (int r = 0; r < rec.receivers.Length() && r < rec.appObs.Length(); ++r) {
      if (rec.appObs[r] == NoValue) continue;
      const grpar& g = rec.receivers[r];
      // Half the window on each side, ends included: a window of 10 around 50 takes 45 to 55. The
      // negated test also drops a NaN.
      if (!(std::abs(x - g.pseudoX) <= window / 2)) continue;
      if (g.spacingLevel < 0 || g.spacingLevel >= levels.Length()) continue;
      const double level = levels[g.spacingLevel];
      curve.observed.emplace_back(level, rec.appObs[r]);
      // A missing calculated value still adds an entry, so both series keep the same length and
      // order.
      curve.calculated.emplace_back(level, r < rec.appCalc.Length() ? rec.appCalc[r] : NoValue);
      // Outside this mode pairs stays empty, so it must not be indexed by curve point without a
      // check.
      if (state.view.ParamMode == 0) curve.pairs.emplace_back(s, r);
    }
  }
  return curve;
}

double SoundingWindowWidth(std::string_view text) {
  return StrToValue(text);
}

int WheelCursorSize(int size, bool up) {
  // Sizes stop at 4 and 100, so a step beyond either end changes nothing.
  return up ? std::min(size + 1, 100) : std::max(size - 1, 4);
}

}  // namespace qv
