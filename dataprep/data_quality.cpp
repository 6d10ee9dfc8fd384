#include "dataprep/data_quality.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "numeric/interpolation.h"
#include "state/main_state.h"

namespace qv {

namespace {

// A reading is bad when it lies more than this factor off its neighbour level.
constexpr double kTolerance = 1.1;
constexpr double kFarAway = 1e30;

// The value of the neighbour level at the reading's position: the readings nearest to
// it on its left and on its right, scanned from j0 towards `end` (exclusive) in
// direction `step`. A scan goes on past the neighbour level and stops only after it took
// a reading two or more levels away from the item's own.
std::optional<double> NeighbourLevelValue(const std::vector<QualityItem>& items, int i, int j0,
                                          int step) {
  const int end = step < 0 ? -1 : static_cast<int>(items.size());
  const QualityItem& item = items[static_cast<size_t>(i)];
  auto nearest = [&](bool leftSide) {
    int found = -1;
    double best = kFarAway;
    for (int k = j0; k != end; k += step) {
      const QualityItem& c = items[static_cast<size_t>(k)];
      const bool side = leftSide ? c.p <= item.p : c.p >= item.p;
      if (!side || !(std::abs(c.p - item.p) < best)) continue;
      best = std::abs(c.p - item.p);
      found = k;
      if (std::abs(c.level - item.level) >= 2) break;
    }
    return found;
  };
  const int left = nearest(true);
  const int right = nearest(false);
  if (left < 0 || right < 0) return std::nullopt;
  const QualityItem& a = items[static_cast<size_t>(left)];
  const QualityItem& b = items[static_cast<size_t>(right)];
  if (left == right) return a.q;
  return LinInterp(item.p, a.p, b.p, a.q, b.q);
}

}  // namespace

void SortQualityItems(std::vector<QualityItem>& items) {
  auto byLevel = [](const QualityItem& a, const QualityItem& b) { return a.level < b.level; };
  std::make_heap(items.begin(), items.end(), byLevel);
  std::sort_heap(items.begin(), items.end(), byLevel);
}

double RateSortedQualityItems(const std::vector<QualityItem>& items) {
  const int n = static_cast<int>(items.size());
  int compared = 0, bad = 0;
  for (int i = 0; i < n; ++i) {
    const int level = items[static_cast<size_t>(i)].level;
    std::optional<double> low, high;
    for (int j = i - 1; j >= 0; --j)
      if (items[static_cast<size_t>(j)].level == level - 1) {
        low = NeighbourLevelValue(items, i, j, -1);
        break;
      }
    for (int j = i + 1; j < n; ++j)
      if (items[static_cast<size_t>(j)].level == level + 1) {
        high = NeighbourLevelValue(items, i, j, +1);
        break;
      }
    if (!low && !high) continue;
    ++compared;
    const double q = items[static_cast<size_t>(i)].q;
    if ((low && q / kTolerance > *low) || (high && q * kTolerance < *high)) ++bad;
  }
  if (compared > 0 && compared >= 0.2 * (n - 1)) return 0.5 * bad / compared;
  return -1.0;
}

double EstimateDataQuality(const MainState& state) {
  if (state.flags.BoreholeSurvey) return -1.0;
  std::vector<QualityItem> items;
  for (const source& s : state.data.Sources) {
    const int count = std::min(s.resObs.Length(), s.receivers.Length());
    for (int r = 0; r < count; ++r) {
      if (s.resObs[r] == NoValue) continue;
      const grpar& g = s.receivers[r];
      items.push_back({s.resObs[r] / (g.sourceDipole * g.receiverDipole), g.secondX,
                       std::abs(g.geomFactor), g.coefficientLevel});
    }
  }
  SortQualityItems(items);
  return RateSortedQualityItems(items);
}

}  // namespace qv
