/*
 * Turns selected readings into layered-earth records, inverts them in 1D and passes the result on
 * as section values, plot steps or a borehole column. The layer model is a plain array of
 * resistivities, top layer first; its depths stay in the depth nodes, so the functions that draw
 * it take both arrays. BuildSoundingRecords makes the records InvertSounding works on, and the
 * model from there can go to ApplySoundingModel, SoundingModelSteps or SoundingColumn. Nothing is
 * kept here between calls.
 */
#include "mainwindow/ves_sounding.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"
#include "state/kept_state.h"
#include "state/main_state.h"

namespace qv {
namespace {

struct SpacePoint {
  double x, y, z;
};

double Distance(const SpacePoint& p, const SpacePoint& q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z));
}

// Per-receiver arrays may be shorter than the reading's index; such a reading gets NoValue instead
// of a read past the end.
double At(const arofdoubleM& a, int i) {
  return i >= 0 && i < a.Length() ? a[i] : NoValue;
}
// A missing cross-line y counts as 0, so that readings without y values still get finite
// distances.
double YOrZero(double y) {
  return y == NoValue || !std::isfinite(y) ? 0.0 : y;
}

}  // namespace

SoundingRecords BuildSoundingRecords(const MainState& state,
                                     const std::vector<std::pair<int, int>>& points) {
  SoundingRecords out;
  const Asource& sources = state.data.Sources;
  const elecarray& electrodes = state.data.Electrodes;
  // False, with p untouched, for an index outside the electrode list; the caller decides whether
  // the reading can do without that electrode.
  auto electrode = [&](std::int32_t index, double y, SpacePoint& p) {
    if (index < 0 || index >= electrodes.Length()) return false;
    p = {electrodes[index].x, YOrZero(y), electrodes[index].surfaceZ};
    return true;
  };
  for (int k = 0; k < static_cast<int>(points.size()); ++k) {
    const auto [s, r] = points[k];
    if (s < 0 || s >= sources.Length()) continue;
    const source& src = sources[s];
    if (r < 0 || r >= src.mIndex.Length() || r >= src.nIndex.Length()) continue;
    SpacePoint a, b, m, n;
    // A and M are required. B or N may be absent, as in a pole array: a missing N replaces AN and
    // BN, a missing B replaces BM and BN.
    if (!electrode(src.aIndex, src.aY, a) || !electrode(src.mIndex[r], At(src.mY, r), m)) continue;
    const bool hasB = electrode(src.bIndex, src.bY, b);
    const bool hasN = electrode(src.nIndex[r], At(src.nY, r), n);
    VesRecord record;
    record.AM = Distance(a, m);
    record.AN = hasN ? Distance(a, n) : SoundingAbsentDistance;
    record.BM = hasB ? Distance(b, m) : SoundingAbsentDistance;
    record.BN = hasB && hasN ? Distance(b, n) : SoundingAbsentDistance;
    record.ObservedRhoA = At(src.appObs, r);
    const double weight = At(src.weight, r);
    record.Weight = weight == NoValue ? 1.0 : weight;
    if (!VesGeomFactor(record)) continue;
    out.records.Append(record);
    // Appended together with the record, because skipped pairs let k run ahead: when point 0 is
    // dropped, the first record has pointOf[0] = 1.
    out.pointOf.push_back(k);
  }
  return out;
}

bool InvertSounding(vesdata& records, const ModelSectionData& section,
                    const Sounding1DSettings& settings, arofdoubleM& model) {
  model = arofdoubleM();
  const int rows = section.LastRow + 1;
  if (records.IsEmpty() || rows < 1 || section.ValueLayers.IsEmpty() ||
      section.ValueLayers[0].IsEmpty() || section.ValueLayers[0][0].Length() < rows ||
      section.ZNodes.Length() < rows)
    return false;
  arofdoubleM rho(rows), h(rows - 1);
  for (int i = 0; i < rows; ++i) {
    const double v = section.ValueLayers[0][0][i];
    // The comparison is also false for NaN, so a zero, negative or non-finite cell starts at 100.
    rho[i] = v > 0.0 && std::isfinite(v) ? v : 100.0;
  }
  // The last layer has no bottom, hence one thickness fewer than rows. The floor keeps equal or
  // reversed nodes from giving a layer without thickness: nodes 0, 2, 2 give 2 and 0.001.
  for (int i = 0; i + 1 < rows; ++i)
    h[i] = std::max(section.ZNodes[i + 1] - section.ZNodes[i], 1e-3);
  PrepareVesFilters(records);
  Invert1DSounding(records, rho, h, settings);
  model = rho;
  return true;
}

bool ApplySoundingModel(ModelSectionData& section, const arofdoubleM& model) {
  if (model.Length() < 2 || section.ValueLayers.IsEmpty()) return false;
  ararofdoubleM& cells = section.ValueLayers[0];
  // All columns are checked before the first is written, so a false return leaves the section as
  // it was. A column longer than the model passes and keeps its lower rows.
  for (const arofdoubleM& column : cells)
    if (column.Length() < model.Length()) return false;
  for (int c = 0; c < cells.Length(); ++c) {
    arofdoubleM column = cells[c].Clone();
    for (int i = 0; i < model.Length(); ++i) column[i] = model[i];
    cells[c] = column;
  }
  return true;
}

std::vector<std::pair<double, double>> SoundingModelSteps(const arofdoubleM& depthNodes,
                                                          const arofdoubleM& model, double axisMin,
                                                          double axisMax) {
  std::vector<std::pair<double, double>> steps;
  const int n = model.Length();
  if (n == 0 || depthNodes.Length() < n) return steps;
  auto node = [&](int i) { return depthNodes[std::min(i, depthNodes.High())]; };
  for (int i = 0; i < n; ++i) {
    // Tested before i == 0, so that a single layer is drawn as the last one. Nodes 0, 2, 6 with
    // model 10, 50, 20 and an axis from 0.5 to 10 give (0.5, 10), (2, 10), (2, 50), (6, 50), (6,
    // 20), (10, 20).
    if (i == n - 1) {
      steps.emplace_back(node(i), model[i]);
      steps.emplace_back(std::max(node(i), axisMax), model[i]);
    } else if (i == 0) {
      steps.emplace_back(std::min(axisMin, node(1) / 2), model[0]);
      steps.emplace_back(node(1), model[0]);
    } else {
      steps.emplace_back(node(i), model[i]);
      steps.emplace_back(node(i + 1), model[i]);
    }
  }
  return steps;
}

double SoundingLevel(const MainState& state, int s, int r) {
  const Asource& sources = state.data.Sources;
  if (s < 0 || s >= sources.Length() || r < 0 || r >= sources[s].receivers.Length()) return NoValue;
  const int level = sources[s].receivers[r].spacingLevel;
  const arofdoubleM& levels = state.lists.SpacingLevels;
  return level >= 0 && level < levels.Length() ? levels[level] : NoValue;
}

int SoundingColumn(DynArray<carotagedata>& boreholes, double x, const arofdoubleM& depthNodes,
                   const arofdoubleM& model) {
  int index = -1;
  // The match is exact, and the last of several boreholes at x is the one reused.
  for (int i = 0; i < boreholes.Length(); ++i)
    if (boreholes[i].position == x) index = i;
  if (index < 0) {
    boreholes.Append(carotagedata{});
    index = boreholes.High();
  }
  carotagedata& hole = boreholes[index];
  hole.position = x;
  hole.columnWidth = 1.0;
  hole.displayKind = 3;  // a column of layers
  hole.logScale = false;
  hole.ints = {0, 0, 0};
  hole.curve = arofcomplexM();
  hole.displayCurve = arofcomplexM();
  if (depthNodes.IsEmpty()) return index;
  // The minimum is in re and the maximum in im; they start reversed so that the first resistivity
  // replaces both.
  complex range{1e19, -1e19};
  for (int i = 0; i < model.Length(); ++i) {
    // Nodes 0, 1, 3 with resistivities 10, 50 give the points (0, 10), (1, 10), (1, 50), (3, 50).
    const double top = depthNodes[std::min(i, depthNodes.High())];
    const double bottom = depthNodes[std::min(i + 1, depthNodes.High())];
    hole.curve.Append(complex{top, model[i]});
    hole.curve.Append(complex{bottom, model[i]});
    range = {std::min(range.re, model[i]), std::max(range.im, model[i])};
  }
  // Drawn as it is: the values themselves, over their own range.
  hole.displayCurve = CopyComplexes(hole.curve);
  if (!model.IsEmpty()) hole.valueRange = range;
  return index;
}

}  // namespace qv
