#pragma once

#include <vector>

#include "numeric/arrays.h"

// Smoothing of a topography profile that keeps its shape but gives way little to single
// spikes: every point is pulled towards the mean of spline predictions made without it,
// the less the farther it lies from them.

namespace qv {

struct WeightedValue {
  double value = 0.0;
  double weight = 0.0;
};

// Sum of weight x value over the sum of weights.
double WeightedMean(const std::vector<WeightedValue>& pairs);

// The smoothed copy of z over the positions x (ascending). The result is clamped to
// 20 % of the range of z beyond its extremes (below to 0 with zeroFloor). A profile too
// short for the splines (6 points or fewer) comes back as it was.
arofdoubleM SmoothProfileRobust(const arofdoubleM& x, const arofdoubleM& z, int iterations,
                                bool zeroFloor);

}  // namespace qv
