#pragma once

#include "engine/stop_rules.h"
#include "numeric/arrays.h"

// Limits of the inversion's iteration, trial steps and smoothing search.
namespace qv {

// The goal function of a rejected update: larger than any real one, so a search never
// prefers it unless every trial failed.
inline constexpr double kRejectedObjective = 1e19;
// An update whose mean absolute value (in scaled model variables) exceeds this is
// rejected as runaway.
inline constexpr double kRunawayUpdate = 20.0;
// The most regularised solves of one smoothing factor with bounded transforms.
inline constexpr int kBoundedSolves = 5;

// Copies the values of `from` into `to`: in place when the shapes agree (the grid may be
// shared with the window), as a fresh copy otherwise.
void RestoreGrid(const ararofdoubleM& from, ararofdoubleM& to);

// The mean of the absolute values; 0 for an empty array.
double MeanAbs(const arofdoubleM& values);

}  // namespace qv
