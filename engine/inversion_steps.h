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

// The joint terms that are built so far. A run switches off every joint method asked
// for whose terms are not here yet, so that no half-built joint system runs; each is
// turned on as its terms arrive.
struct JointTermsBuilt {
  bool crossGradient = true;  // the coupling operators of the second methods
  bool seismic = true;         // refraction partner
  bool gravityMagnetics = true;
  bool imageGuided = true;
  bool layered = true;
  bool tdem = true;
  bool mt = true;
};

// The mean of the absolute values; 0 for an empty array.
double MeanAbs(const arofdoubleM& values);

}  // namespace qv
