/*
 * Computes the preview in stages on a working copy of the source: a test for spread, the optional
 * filter, then either the blocks or the smoothing passes. The source is only read, and the preview
 * is assigned at the very end.
 */
#include "modeltools/model_operations.h"

#include <algorithm>
#include <cmath>

#include "modeltools/blocks_summary.h"
#include "numeric/patch_pca.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// A copy with elements of its own (the arrays share theirs on assignment).
ararofdoubleM DeepCopy(const ararofdoubleM& g) {
  ararofdoubleM c(g.Length());
  for (int i = 0; i < g.Length(); ++i) {
    c[i] = arofdoubleM(g[i].Length());
    for (int j = 0; j < g[i].Length(); ++j) c[i][j] = g[i][j];
  }
  return c;
}

}  // namespace

bool RecomputeModelPreview(const ararofdoubleM& source, const ModelOperation& op,
                           ararofdoubleM& preview) {
  double mn = 1e300, mx = -1e300;
  for (const arofdoubleM& column : source)
    for (const double v : column)
      if (v != NoValue && std::isfinite(v)) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
  // With no valid value at all, mn stays at 1e300 and mx at -1e300, so this one test refuses empty
  // and constant grids alike.
  if (!(mx > mn)) return false;

  ararofdoubleM p = DeepCopy(source);
  if (op.PcmFilter) {
    // The floor of 1e-30 keeps the logarithm defined for zero and negative values. The exponential
    // after the filter must stay paired with this step.
    if (op.Resistivity)
      for (const arofdoubleM& column : p)
        for (double& v : column) v = std::log(std::max(v, 1e-30));
    if (auto filtered = PatchPcaReconstruct(p, 3, 3, 1, KeepMeansAndDeviations))
      p = DeepCopy(*filtered);
    if (op.Resistivity)
      for (const arofdoubleM& column : p)
        for (double& v : column) v = std::exp(v);
  }
  if (op.Blocks) {
    BlocksSummary(p, op.Resistivity, op.Factor, op.Layer, source);
  } else {
    ModelSectionData pass;
    pass.ValueLayers = arararofdoubleM(1);
    for (int k = 0; k < std::clamp(op.Factor, 0, 200); ++k) {
      // The layer needs elements of its own: sharing them with p would let writes to p during the
      // pass show up in it.
      pass.ValueLayers[0] = DeepCopy(p);
      SmoothGrid(op.Layer, op.ScaleMode, p, pass, op.Zone);
    }
  }
  preview = DeepCopy(p);
  return true;
}

}  // namespace qv
