#pragma once

#include <vector>

#include "numeric/arrays.h"

// The statistics and level arithmetic behind the user isolines: where the model's
// values change most between neighbouring cells, how the values are distributed, and
// which colour level each user isoline falls on.
namespace qv {

struct ValueWeight {
  double value = 0.0;
  double weight = 0.0;
};

struct IsolineStatistics {
  std::vector<ValueWeight> levelWeights;    // 50 trial values, weights up to 1
  std::vector<ValueWeight> valueHistogram;  // 49 interval centres, shares up to 1
};

// From the grid's rows of cell values (NoValue skipped; with `logarithmic` values
// <= 0 too, as they have no logarithm). Weights and shares stay 0 where nothing
// counts. Empty without a usable value.
IsolineStatistics BuildIsolineLevels(const ararofdoubleM& grid, bool logarithmic);

// The index of the colour level nearest to v (in logarithms with `logarithmic`; the
// first of equally near ones), -1 without levels.
int NearestLevel(const std::vector<double>& levels, double v, bool logarithmic);

// A left click at value v: replaces the user isoline on the same nearest level, or
// adds v. Without levels the click is ignored.
void AddUserIsoline(const std::vector<double>& levels, std::vector<double>& isolines, double v,
                    bool logarithmic);

// The nearest level of every user isoline, ascending, the isolines sorted along.
std::vector<int> GetLevelColorIndexes(const std::vector<double>& levels,
                                      std::vector<double>& isolines, bool logarithmic);

// "Equidistance between lines": each isoline's level takes its value and the levels
// between these anchors (and the first and last level) are spaced evenly.
void EquidistantLevels(std::vector<double>& levels, std::vector<double>& isolines,
                       bool logarithmic);

}  // namespace qv
