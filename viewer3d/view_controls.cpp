/*
 * Calculations behind the viewer's controls, working on plain data without any window. The
 * histograms take their range from `DrawnColorRange` and return nothing when it reports none; for
 * a logarithmic parameter they bin the logarithm of the node values. Row 0 of the scene is the
 * slice and the rows after it are the sections, which decides where each loop starts. Input that
 * cannot be used is skipped, refused or clamped, so no function here reports an error text.
 */
#include "viewer3d/view_controls.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "viewer3d/scene_draw_lists.h"

namespace qv {

// Equal steps multiply the factor equally: 25 positions are a factor of about 3.16, so 75 gives
// 3.16 and 25 gives 0.316.
double ScaleFactorFromTrackBar(int position) {
  return std::pow(10.0, position / 50.0 - 1.0);
}

std::string ScaleText(const ScaleFactors& f) {
  return FormatValue(f.X, 0, true) + ":" + FormatValue(f.Y, 0, true) + ":" +
         FormatValue(f.Z, 0, true);
}

// Short input is allowed: "2:0" sets X to 2 and Y to 0.01, and leaves Z as it was. Numbers after
// the third are ignored.
void ReadScaleText(const std::string& text, ScaleFactors& f) {
  std::string blanks = text;
  std::replace(blanks.begin(), blanks.end(), ':', ' ');
  const arofdoubleM numbers = SplitToDoubles(blanks, 0);
  double* targets[3] = {&f.X, &f.Y, &f.Z};
  for (int i = 0; i < std::min(3, numbers.Length()); ++i)
    if (std::isfinite(numbers[i])) *targets[i] = std::max(0.01, numbers[i]);
}

// The limit is tried on a copy, so a refusal leaves the scene untouched. With limits 10 and 100, a
// typed minimum of 100 is refused.
bool ApplyTypedColorLimit(ViewerScene& scene, bool isMaximum, double value) {
  const int p = std::clamp(scene.ActiveParam, 0, 3);
  ColorLimit next = scene.ColorLimits[p];
  (isMaximum ? next.Max : next.Min) = value;
  if (!std::isfinite(value) || !(next.Min < next.Max)) return false;
  if (scene.ParamIsLog[p] && !(next.Min > 0.0)) return false;
  scene.ColorLimits[p] = next;
  return true;
}

std::vector<int> PaletteHistogram(const ViewerScene& scene) {
  double lo = 0.0, hi = 0.0;
  if (!DrawnColorRange(scene, lo, hi)) return {};
  const bool log = scene.ParamIsLog[std::clamp(scene.ActiveParam, 0, 3)];
  std::vector<int> bins(50, 0);
  for (size_t r = 1; r < scene.Rows.size(); ++r)
    for (const ViewerNode& n : scene.Rows[r].Nodes) {
      if (log && !(n.NodeValue > 0.0)) continue;
      const double v = log ? std::log(n.NodeValue) : n.NodeValue;
      if (!std::isfinite(v)) continue;
      // Over a range of 0 to 100, a value of 50 falls in bin 25. The value 100 rounds to 50, one
      // past the last bin, so the clamp puts it in bin 49; values outside the range are counted in
      // the end bins.
      const double b = std::round((v - lo) * 50.0 / (hi - lo));
      ++bins[static_cast<int>(std::clamp(b, 0.0, 49.0))];
    }
  return bins;
}

std::vector<int> OpacityHistogram(const ViewerScene& scene, arofXYPairM& curve) {
  double lo = 0.0, hi = 0.0;
  if (!DrawnColorRange(scene, lo, hi)) return {};
  const bool log = scene.ParamIsLog[std::clamp(scene.ActiveParam, 0, 3)];
  std::vector<int> bins(OpacityCurvePoints, 0);
  for (size_t r = 0; r < scene.Rows.size(); ++r) {
    const fdata& row = scene.Rows[r];
    if (!RowIsDrawn(row, scene.ActiveParam)) continue;
    // The slice's first node is a placeholder and its last three the enclosing triangle's
    // corners: only the points between are data.
    const size_t first = r == 0 ? 1 : 0;
    // A slice of 10 nodes gives `k` from 1 to 6. The size test comes first because subtracting 3
    // from a smaller unsigned size would wrap to a huge number.
    const size_t end =
        r == 0 ? (row.Nodes.size() >= 4 ? row.Nodes.size() - 3 : 0) : row.Nodes.size();
    for (size_t k = first; k < end; ++k) {
      const ViewerNode& n = row.Nodes[k];
      if (log && !(n.NodeValue > 0.0)) continue;
      const double v = log ? std::log(n.NodeValue) : n.NodeValue;
      if (!std::isfinite(v)) continue;
      const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
      ++bins[static_cast<int>(std::lround(19.0 * t))];
    }
  }
  // The loops below index every point, so the length must be right first. From a curve of another
  // length only the opacities of the leading points survive; the positions are overwritten next.
  if (curve.Length() != OpacityCurvePoints) {
    arofXYPairM fresh = DefaultOpacityCurve();
    for (int i = 0; i < std::min(curve.Length(), OpacityCurvePoints); ++i) fresh[i] = curve[i];
    curve = fresh;
  }
  for (int i = 0; i < OpacityCurvePoints; ++i) {
    // The inverse of the binning above: over 0 to 190 point 3 lies at 30, and a value of 34 gives
    // 3.4 and is counted there. On a logarithmic axis `exp` turns the position back into a
    // parameter value.
    const double c = lo + (hi - lo) * i / 19.0;
    curve[i].x = log ? std::exp(c) : c;
  }
  return bins;
}

// Returns indexes into `scene.Rows`, in rising order; row 0, the slice, is not looked at.
std::vector<int> RowsWithTopography(const ViewerScene& scene) {
  std::vector<int> rows;
  for (size_t r = 1; r < scene.Rows.size(); ++r) {
    const auto& s = scene.Rows[r].SurfaceAtNodes;
    if (std::any_of(s.begin(), s.end(), [](double v) { return v != 0.0; }))
      rows.push_back(static_cast<int>(r));
  }
  return rows;
}

void DragOpacityPoint(arofXYPairM& curve, int index, double opacity, bool ctrl) {
  if (index < 0 || index >= curve.Length()) return;
  const double o = std::clamp(std::isfinite(opacity) ? opacity : 0.0, 0.0, 100.0);
  curve[index].y = o;
  if (!ctrl) return;
  // The chosen point decides the side: of 20 points, index 10 and above fills towards the end,
  // index 9 and below towards the start.
  if (index > (curve.Length() - 1) / 2) {
    for (int i = index + 1; i < curve.Length(); ++i) curve[i].y = o;
  } else {
    for (int i = 0; i < index; ++i) curve[i].y = o;
  }
}

// A value that is not finite counts as 0, so it makes the whole curve 0.
void FlattenOpacityCurve(arofXYPairM& curve, double opacity, bool shift) {
  if (shift) return;
  const double o = std::clamp(std::isfinite(opacity) ? opacity : 0.0, 0.0, 100.0);
  for (int i = 0; i < curve.Length(); ++i) curve[i].y = o;
}

}  // namespace qv
