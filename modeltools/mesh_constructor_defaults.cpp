/*
 * Derives the starting settings of a mesh from the survey data (Auto) or from the nodes of the
 * current model section. The checks come first and return false before anything is written, so a
 * refused call leaves the settings as they were. The horizontal values follow, then the depth
 * layers: fitted to the pseudo-depths when these are usable, spread over part of the deepest level
 * when they are not, or measured from the section's own nodes.
 */
#include "modeltools/mesh_constructor_defaults.h"

#include <algorithm>
#include <cmath>

#include "modeltools/mesh_growth_factor.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

void Refuse(const char* reason) {
  platform::ShowMessage(std::string("The mesh cannot be built: ") + reason,
                        platform::MessageKind::Warning);
}

}  // namespace

bool MeshConstructorDefaults(const MeshDefaultsInput& in, MeshConstructorState& s) {
  std::vector<double> positions = in.ElectrodePositions;
  int minCells = s.MinCellsBetweenElectrodes;
  if (in.Auto) {
    minCells = in.BoreholeSurvey && positions.size() <= 4 ? 10 : 1;
    // One borehole column: the mesh spans a fifth of the deepest electrode either side.
    if (in.BoreholeSurvey && positions.size() == 1) {
      double h = 0.0;
      for (const double z : in.FreeElectrodeDepths)
        if (std::isfinite(z)) h = std::max(h, std::abs(z));
      const double x0 = positions.front();
      // A deepest electrode at 50 and x0 = 100 give 90, 100, 110, which is enough for the
      // two-position check below.
      if (h > 0.0) positions = {x0 - 0.2 * h, x0, x0 + 0.2 * h};
    }
  }
  if (in.LevelDepths.empty()) return false;
  if (positions.size() < 2) {
    Refuse("fewer than two electrode positions.");
    return false;
  }
  const auto& z = in.SectionZNodes;
  // The edit branch divides by z[1] and reads z[2], so both conditions must hold before it runs.
  if (!in.Auto && (z.size() < 3 || !(z[1] > 0.0) || in.SectionXNodes.size() < 2)) {
    Refuse("the model section has too few depth nodes or no first layer.");
    return false;
  }

  s.ElectrodeX = positions;
  s.MinCellsBetweenElectrodes = minCells;
  if (!in.Auto) {
    const auto& x = in.SectionXNodes;
    s.RegularByCount = in.CalcRegularMesh;
    if (in.CalcRegularMesh) {
      s.RegularNodeCount =
          std::clamp(static_cast<int>(x.size()), kMinRegularNodeCount, kMaxRegularNodeCount);
      s.MinimumText = FormatValue(x.front(), 1, true);
      s.MaximumText = FormatValue(x.back(), 1, true);
    }
  }
  s.MaxDepth = in.LevelDepths.back();
  const int levels = std::max(in.LevelCount, 0);
  if (in.Auto) {
    // A first pseudo-depth of 0 would fit no layers (every depth node at 0): as not known.
    const bool fitted = in.MinPseudoDepth != NoValue && in.MinPseudoDepth > 0.0 &&
                        in.MaxPseudoDepth != NoValue && in.MaxPseudoDepth > 0.0 &&
                        std::isfinite(in.MinPseudoDepth) && std::isfinite(in.MaxPseudoDepth);
    if (fitted) {
      const double D = in.MaxPseudoDepth;
      const FittedLayers fit = FitLayersToPseudoDepths(levels, in.MinPseudoDepth, D);
      s.LayerCount = fit.n;
      s.DoubledLayerCount = 2 * fit.n;
      s.FirstLayerHeight = fit.t;
      s.ThicknessFactor = fit.g;
      s.MaxDepth = 1.5 * D;
    } else {
      const int n = std::clamp(static_cast<int>(std::nearbyint(1.5 * levels)), 15, 30);
      double sum = 0.0, term = 1.0;
      for (int k = 0; k < n; ++k, term *= 1.1) sum += term;
      // Makes n layers growing by 1.1 add up to 0.4 of MaxDepth: for n = 15 the sum is about
      // 31.77, so a depth of 100 gives h near 1.26.
      const double h = 0.4 * s.MaxDepth / sum;
      s.LayerCount = n;
      s.DoubledLayerCount = 2 * n;
      s.FirstLayerHeight = h != 0.0 && std::isfinite(h) ? h : 1.0;
      s.ThicknessFactor = 1.1;
    }
  } else {
    const int n = static_cast<int>(z.size()) - 1;
    s.LayerCount = n;
    s.DoubledLayerCount = 2 * n;
    s.FirstLayerHeight = z[1];
    // Second layer over first, taking z[0] as 0: nodes 0, 1, 2.2 give 1.2.
    s.ThicknessFactor = (z[2] - z[1]) / z[1];
    const std::size_t xs = in.SectionXNodes.size(), ps = positions.size();
    s.RegularHorizontal = xs % ps != 0;
    // Replaces the count stored above: 41 nodes over 11 positions is 3.7, rounded to 4, which
    // leaves 3.
    s.MinCellsBetweenElectrodes = std::max(
        0, static_cast<int>(std::nearbyint(static_cast<double>(xs) / static_cast<double>(ps))) - 1);
  }
  return true;
}

}  // namespace qv
