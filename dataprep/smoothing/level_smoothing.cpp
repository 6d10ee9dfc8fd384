/*
 * Groups entry indices by level, sorts each group by kind and x, and averages within each run of
 * one kind. The sums read the input values and write to a separate vector, so a smoothed neighbour
 * never feeds the next average.
 */
#include "dataprep/smoothing/level_smoothing.h"

#include <algorithm>
#include <map>

namespace qv {

std::vector<double> SmoothAlongLevels(const std::vector<LevelSmoothingEntry>& entries) {
  std::vector<double> out(entries.size());
  std::map<double, std::vector<size_t>> levels;
  for (size_t i = 0; i < entries.size(); ++i) {
    levels[entries[i].level].push_back(i);
    out[i] = entries[i].value;
  }
  for (auto& [level, list] : levels) {
    std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) {
      if (entries[a].kind != entries[b].kind) return entries[a].kind < entries[b].kind;
      return entries[a].x < entries[b].x;
    });
    for (size_t start = 0; start < list.size();) {
      size_t end = start + 1;
      while (end < list.size() && entries[list[end]].kind == entries[list[start]].kind) ++end;
      if (end - start >= 2) {
        for (size_t k = start; k < end; ++k) {
          // An interior 2 between 1 and 6 becomes (6 + 1 + 6) / 5 = 2.6; at a run's end one
          // neighbour counts and the divisor is 4.
          double sum = 3.0 * entries[list[k]].value, weight = 3.0;
          if (k > start) sum += entries[list[k - 1]].value, weight += 1.0;
          if (k + 1 < end) sum += entries[list[k + 1]].value, weight += 1.0;
          out[list[k]] = sum / weight;
        }
      }
      start = end;
    }
  }
  return out;
}

}  // namespace qv
