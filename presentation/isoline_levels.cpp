/*
 * Derives statistics for placing isolines from a grid of cell values, and matches a list of
 * isolines to a list of levels. A first scan of the grid finds the value range, which fixes the
 * trial values; two further scans fill the histogram and the weights. The nearest-level search
 * carries the rest: adding, sorting and respacing all identify an isoline by the level index it
 * returns.
 */
#include "presentation/isoline_levels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

bool Usable(double v, bool logarithmic) {
  return v != NoValue && std::isfinite(v) && (!logarithmic || v > 0.0);
}

double Scale(double v, bool logarithmic) {
  return logarithmic ? std::log(v) : v;
}
double Unscale(double v, bool logarithmic) {
  return logarithmic ? std::exp(v) : v;
}

void Normalise(std::vector<ValueWeight>& list) {
  double top = 0.0;
  for (const ValueWeight& w : list) top = std::max(top, w.weight);
  // A list with only zero weights is left alone, which avoids dividing zero by zero.
  if (top > 0.0)
    for (ValueWeight& w : list) w.weight /= top;
}

}  // namespace

IsolineStatistics BuildIsolineLevels(const ararofdoubleM& grid, bool logarithmic) {
  IsolineStatistics s;
  double a = 0.0, b = 0.0;
  bool any = false;
  for (const arofdoubleM& row : grid)
    for (const double v : row) {
      if (!Usable(v, logarithmic)) continue;
      a = any ? std::min(a, v) : v;
      b = any ? std::max(b, v) : v;
      any = true;
    }
  if (!any) return s;
  const double la = Scale(a, logarithmic), lb = Scale(b, logarithmic);
  std::vector<double> t(50), ts(50);
  for (int i = 0; i < 50; ++i) {
    // Even steps on the working scale: from 1 to 100 in logarithmic mode, neighbouring trial
    // values have a constant ratio, not a constant difference.
    ts[i] = la + (lb - la) * i / 49.0;
    t[i] = Unscale(ts[i], logarithmic);
  }
  for (int k = 0; k < 49; ++k) {
    const double centre = logarithmic ? std::sqrt(t[k] * t[k + 1]) : (t[k] + t[k + 1]) / 2.0;
    s.valueHistogram.push_back({centre, 0.0});
  }
  for (const arofdoubleM& row : grid)
    for (const double v : row) {
      if (!Usable(v, logarithmic)) continue;
      for (int k = 0; k < 49; ++k)
        if (t[k] <= v && v <= t[k + 1]) {
          s.valueHistogram[k].weight += 1.0;
          // Neighbouring intervals share a border value; stopping at the first match counts it
          // once, in the lower interval.
          break;
        }
    }
  Normalise(s.valueHistogram);

  std::vector<double> weights(50, 0.0);
  const int rows = grid.Length();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < grid[i].Length(); ++j) {
      const double v = grid[i][j];
      if (!Usable(v, logarithmic)) continue;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int ni = i + di, nj = j + dj;
          if ((di == 0 && dj == 0) || ni < 0 || ni >= rows || nj < 0 || nj >= grid[ni].Length())
            continue;
          const double w = grid[ni][nj];
          // Equal neighbours would make g zero and the division below undefined; they also have no
          // change to record.
          if (!Usable(w, logarithmic) || w == v) continue;
          const double sv = Scale(v, logarithmic), sw = Scale(w, logarithmic);
          const double m = (sv + sw) / 2.0, g = std::abs(sv - sw);
          const double lo = std::min(sv, sw), hi = std::max(sv, sw);
          // A pair adds g squared at its midpoint, falling linearly to half of that at its two
          // ends, so steep changes dominate. Scaled values 0 and 2 give 4 at 1 and 2 at either
          // end. Both cells of a pair visit each other, which doubles every weight, and
          // normalising removes that factor.
          for (int k = 0; k < 50; ++k)
            if (lo <= ts[k] && ts[k] <= hi) weights[k] += (1.0 - std::abs(ts[k] - m) / g) * g * g;
        }
    }
  for (int k = 0; k < 50; ++k) s.levelWeights.push_back({t[k], weights[k]});
  Normalise(s.levelWeights);
  return s;
}

int NearestLevel(const std::vector<double>& levels, double v, bool logarithmic) {
  int best = -1;
  double distance = 0.0;
  for (size_t i = 0; i < levels.size(); ++i) {
    // With levels 10 and 100, the value 40 is nearest to 100 in logarithms (ratio 2.5 against 4)
    // but to 10 in plain differences. A level or value that is not positive falls back to the
    // plain difference.
    const double d = logarithmic && levels[i] > 0 && v > 0 ? std::abs(std::log(levels[i] / v))
                                                           : std::abs(levels[i] - v);
    if (best < 0 || d < distance) {
      best = static_cast<int>(i);
      distance = d;
    }
  }
  return best;
}

void AddUserIsoline(const std::vector<double>& levels, std::vector<double>& isolines, double v,
                    bool logarithmic) {
  const int level = NearestLevel(levels, v, logarithmic);
  if (level < 0) return;
  for (double& existing : isolines)
    if (NearestLevel(levels, existing, logarithmic) == level) {
      existing = v;
      return;
    }
  isolines.push_back(v);
}

std::vector<int> GetLevelColorIndexes(const std::vector<double>& levels,
                                      std::vector<double>& isolines, bool logarithmic) {
  std::vector<int> indexes;
  for (const double v : isolines) indexes.push_back(NearestLevel(levels, v, logarithmic));
  // Exchange of neighbours keeps equal indexes in their order.
  for (size_t pass = 0; pass < indexes.size(); ++pass)
    for (size_t i = 0; i + 1 < indexes.size(); ++i)
      if (indexes[i] > indexes[i + 1]) {
        std::swap(indexes[i], indexes[i + 1]);
        std::swap(isolines[i], isolines[i + 1]);
      }
  return indexes;
}

void EquidistantLevels(std::vector<double>& levels, std::vector<double>& isolines,
                       bool logarithmic) {
  if (isolines.empty() || levels.empty()) return;
  const std::vector<int> indexes = GetLevelColorIndexes(levels, isolines, logarithmic);
  // The sort kept indexes and isolines in step, so entry i of both belongs together. Where several
  // isolines share a level, the last one written sets its value.
  for (size_t i = 0; i < indexes.size(); ++i) levels[indexes[i]] = isolines[i];
  // A level that is no positive value has no logarithm: such spans keep their levels.
  auto respace = [&](int from, int to) {
    if (to - from < 2) return;
    if (logarithmic && (levels[from] <= 0 || levels[to] <= 0)) return;
    const double a = Scale(levels[from], logarithmic), b = Scale(levels[to], logarithmic);
    for (int k = from + 1; k < to; ++k)
      levels[k] = Unscale(a + (b - a) * (k - from) / (to - from), logarithmic);
  };
  const int last = static_cast<int>(levels.size()) - 1;
  // The first and last levels are anchors even without an isoline. As the indexes ascend,
  // comparing with the last anchor is enough to drop duplicates. Levels 0, 1, 2, 3, 4 with an
  // isoline at 2.4 get anchors 0, 2, 4 and become 0, 1.2, 2.4, 3.2, 4.
  std::vector<int> anchors{0};
  for (const int i : indexes)
    if (i != anchors.back()) anchors.push_back(i);
  if (anchors.back() != last) anchors.push_back(last);
  for (size_t i = 0; i + 1 < anchors.size(); ++i) respace(anchors[i], anchors[i + 1]);
}

}  // namespace qv
