#include "presentation/pseudo_points.h"

#include <cmath>
#include <cstdlib>

#include "mainwindow/main_state.h"

namespace qv {

namespace {

// The record's entry of the spacing levels; its own spacing when the index does not
// fit the list.
double SpacingOf(const MainState& state, const grpar& g) {
  const arofdoubleM& levels = state.lists.SpacingLevels;
  return g.spacingLevel >= 0 && g.spacingLevel < levels.Length() ? levels[g.spacingLevel]
                                                                 : g.spacing;
}

bool PassesFilter(const MainState& state, const grpar& g) {
  const int filter = state.prep.RecordFilterIndex;
  return filter < 0 || std::abs(g.arrayKind) == filter;
}

}  // namespace

double SurfaceAt(const arofdoubleM& xNodes, const arofdoubleM& surface, double x) {
  const int n = std::min(xNodes.Length(), surface.Length());
  if (n == 0) return 0.0;
  if (x <= xNodes[0]) return surface[0];
  for (int i = 1; i < n; ++i) {
    if (x <= xNodes[i]) {
      const double dx = xNodes[i] - xNodes[i - 1];
      if (dx == 0.0) return surface[i];
      return surface[i - 1] + (x - xNodes[i - 1]) / dx * (surface[i] - surface[i - 1]);
    }
  }
  return surface[n - 1];
}

std::vector<PseudoPoint> CollectPseudoSectionPoints(const MainState& state, bool observed,
                                                    const DataViewOptions& options,
                                                    const arofdoubleM& xNodes,
                                                    const arofdoubleM& surface) {
  std::vector<PseudoPoint> points;
  const int every = std::max(1, state.view.DisplayEveryN);
  const bool resistivity = options.ParamMode == 0;
  // The first record is number 2, so that "every second" shows the 1st, 3rd, ...
  int counter = 1;
  for (const source& s : state.data.Sources) {
    for (int r = 0; r < ReceiverCount(s); ++r) {
      ++counter;
      if (r >= s.receivers.Length()) continue;
      const grpar& g = s.receivers[r];
      if (!g.activeRes || counter % every != 0 || !PassesFilter(state, g)) continue;
      const double value = RecordSectionValue(s, r, observed, options);
      if (value == NoValue || !std::isfinite(value)) continue;
      PseudoPoint p;
      p.x = g.pseudoX;
      p.z = state.display.PsZAxis == 1 || g.pseudoDepth == NoValue
                ? SpacingOf(state, g)
                : SurfaceAt(xNodes, surface, p.x) + g.pseudoDepth;
      p.value = value;
      if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
      // A record on the position of a point drawn already is merged into it (the last
      // such point): geometric mean of positive resistivities, else arithmetic.
      bool merged = false;
      for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (std::abs(it->x - p.x) < kCoincidentDistance &&
            std::abs(it->z - p.z) < kCoincidentDistance) {
          if (resistivity && it->value > 0.0 && p.value > 0.0)
            it->value = std::sqrt(it->value * p.value);
          else
            it->value = (it->value + p.value) / 2.0;
          merged = true;
          break;
        }
      }
      if (!merged) points.push_back(p);
    }
  }
  return points;
}

}  // namespace qv
