#include "presentation/pseudo_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <utility>

#include "state/main_state.h"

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

// The points drawn so far by squares of the coincidence distance, so that the search
// for a coincident point looks at the nine squares around a position rather than at
// every point of a large survey. It finds what a search from the last point down finds
// first: the latest point within the distance.
class CoincidenceIndex {
 public:
  int Find(const std::vector<PseudoPoint>& points, double x, double z) const {
    const auto [cx, cz] = Square(x, z);
    int found = -1;
    for (double dx : {-1.0, 0.0, 1.0})
      for (double dz : {-1.0, 0.0, 1.0}) {
        const auto it = squares_.find({cx + dx + 0.0, cz + dz + 0.0});
        if (it == squares_.end()) continue;
        for (int i : it->second)
          if (i > found && std::abs(points[i].x - x) < kCoincidentDistance &&
              std::abs(points[i].z - z) < kCoincidentDistance)
            found = i;
      }
    return found;
  }
  void Add(double x, double z, int index) { squares_[Square(x, z)].push_back(index); }

 private:
  using Key = std::pair<double, double>;
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<double>()(k.first) * 31 + std::hash<double>()(k.second);
    }
  };
  // Adding 0 turns -0 into +0, which hashes alike.
  static Key Square(double x, double z) {
    return {std::floor(x / kCoincidentDistance) + 0.0, std::floor(z / kCoincidentDistance) + 0.0};
  }
  std::unordered_map<Key, std::vector<int>, KeyHash> squares_;
};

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
  CoincidenceIndex index;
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
      const int same = index.Find(points, p.x, p.z);
      if (same < 0) {
        index.Add(p.x, p.z, static_cast<int>(points.size()));
        points.push_back(p);
      } else if (PseudoPoint& q = points[same]; resistivity && q.value > 0.0 && p.value > 0.0) {
        q.value = std::sqrt(q.value * p.value);
      } else {
        q.value = (q.value + p.value) / 2.0;
      }
    }
  }
  return points;
}

}  // namespace qv
