#pragma once

#include <vector>

// Three-point smoothing along a data level: the readings of one level and one array kind,
// ordered by position, each become (3 v + the neighbours) / (3 + their number).

namespace qv {

struct LevelSmoothingEntry {
  double level = 0.0;  // the level the reading belongs to
  int kind = 0;        // array-kind code: only readings of one kind smooth each other
  double x = 0.0;
  double value = 0.0;
};

// The smoothed value of every entry, in the order given. Levels are compared exactly,
// entries of equal (kind, x) keep their order, a run of one entry keeps its value.
std::vector<double> SmoothAlongLevels(const std::vector<LevelSmoothingEntry>& entries);

}  // namespace qv
