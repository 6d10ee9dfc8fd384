/*
 * Carries layer values and layer limits over to mesh rows by thickness-weighted averaging. Both
 * public functions check their input, walk the same list of intervals, add up thickness and
 * weighted values per row, and divide at the end. They differ in what a row without usable
 * thickness receives: a layer's value in one case, (0, 0) in the other.
 */
#include "presentation/layer_resampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// Keeps rounding differences between tops and nodes from cutting off intervals of almost no
// thickness.
constexpr double kOnNode = 1e-5;

struct Interval {
  int row = 0;
  int layer = 0;
  double thickness = 0.0;
};

// The layer holding depth d: the last whose top lies at or above it; -1 above the first.
int LayerAt(const arofdoubleM& tops, double d) {
  int layer = -1;
  for (int i = 0; i < tops.Length(); ++i)
    if (tops[i] <= d + kOnNode) layer = i;
  return layer;
}

// The intervals of the merged list of nodes and tops, each with its row and layer.
std::vector<Interval> Intervals(const arofdoubleM& tops, const arofdoubleM& nodes) {
  std::vector<double> cuts(nodes.begin(), nodes.end());
  for (double t : tops) {
    const bool onNode = std::any_of(nodes.begin(), nodes.end(),
                                    [&](double n) { return std::abs(n - t) <= kOnNode; });
    // Tops below the deepest node are kept as cuts and extend the last row. The deepest cut only
    // ends an interval, so a layer starting there adds nothing.
    if (!onNode && t > nodes[0]) cuts.push_back(t);
  }
  std::sort(cuts.begin(), cuts.end());
  const int rows = nodes.Length() - 1;
  std::vector<Interval> intervals;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const int layer = LayerAt(tops, cuts[k]);
    if (layer < 0) continue;
    int row = 0;
    // Nodes 0, 1, 3 with tops 0, 2 give cuts 0, 1, 2, 3: row 0 holds one unit of layer 0, row 1
    // one unit each of layers 0 and 1. Layer values 10 and 30 then average to 20 in row 1.
    for (int r = 0; r < rows; ++r)
      if (nodes[r] <= cuts[k] + kOnNode) row = r;
    intervals.push_back({row, layer, cuts[k + 1] - cuts[k]});
  }
  return intervals;
}

bool Usable(int layers, const arofdoubleM& tops, const arofdoubleM& nodes) {
  return layers > 0 && tops.Length() >= layers && nodes.Length() >= 2;
}

}  // namespace

arofdoubleM ResampleLayersToRows(const arofdoubleM& values, const arofdoubleM& tops,
                                 const arofdoubleM& nodes) {
  arofdoubleM result;
  if (!Usable(values.Length(), tops, nodes)) return result;
  const int rows = nodes.Length() - 1;
  std::vector<double> sum(rows, 0.0), thickness(rows, 0.0);
  for (const Interval& i : Intervals(tops, nodes)) {
    // There may be more tops than values; the surplus layers have nothing to contribute.
    if (i.layer >= values.Length()) continue;
    sum[i.row] += i.thickness * values[i.layer];
    thickness[i.row] += i.thickness;
  }
  result.SetLength(rows);
  for (int r = 0; r < rows; ++r) {
    // Needed for a row lying wholly above the first top, where no layer is found: the clamp turns
    // -1 into layer 0.
    const int layer = std::clamp(LayerAt(tops, nodes[r]), 0, values.High());
    result[r] = thickness[r] > 0.0 ? sum[r] / thickness[r] : values[layer];
  }
  return result;
}

arofcomplexM ResampleLimitsToRows(const arofcomplexM& limits, const arofdoubleM& tops,
                                  const arofdoubleM& nodes) {
  arofcomplexM result;
  if (!Usable(limits.Length(), tops, nodes)) return result;
  const int rows = nodes.Length() - 1;
  std::vector<double> lower(rows, 0.0), upper(rows, 0.0), set(rows, 0.0), unset(rows, 0.0);
  for (const Interval& i : Intervals(tops, nodes)) {
    if (i.layer >= limits.Length()) continue;
    const complex& l = limits[i.layer];
    if (l.re != NoValue && l.im != NoValue) {
      lower[i.row] += i.thickness * l.re;
      upper[i.row] += i.thickness * l.im;
      set[i.row] += i.thickness;
    } else {
      unset[i.row] += i.thickness;
    }
  }
  result.SetLength(rows);
  for (int r = 0; r < rows; ++r) {
    const double total = set[r] + unset[r];
    // Three units with limits 10 and 100 beside one unset unit give b = 0.25 and the result (8,
    // 125). A row without any thickness counts as wholly unset.
    const double b = total > 0.0 ? unset[r] / total : 1.0;
    if (b <= 0.8 && set[r] > 0.0)
      result[r] = complex{lower[r] / set[r] / (1.0 + b), upper[r] / set[r] * (1.0 + b)};
    else
      result[r] = complex{0.0, 0.0};
  }
  return result;
}

}  // namespace qv
