#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numeric/chebyshev.h"

// One smooth surface through the values of a pseudosection, over a level coordinate and
// the position along the line: a tensor product of Chebyshev polynomials fitted by damped
// weighted least squares with robust reweighting in two passes, the second weighting each
// level by the quality of its first-pass fit.

namespace qv {

struct SmoothingPoint {
  double normalisedLevel = 0.0;     // written: in [0, 0.9], snapped to the distinct levels
  double level = 0.0;               // input
  double position = 0.0;            // input
  double normalisedPosition = 0.0;  // written: in [-0.5, 0.5]
  int group = 0;                    // input: only group 0 takes part in the reweighting
  int levelIndex = 0;               // written
  double value = 0.0;               // input
  double fitted = 0.0;              // output
  double weight = 1.0;              // input: base weight; output: final weight
};

// The index of the first element within a relative 1e-6 of v; otherwise v is appended.
int AddUniqueLevel(std::vector<double>& list, double v);
// The final weight of a fitted value from its level's RMS misfit.
double SignalToNoiseWeight(double fitted, double rms);

// Progress text: "n% processed" after every iteration, empty at the end.
using SmoothingProgress = std::function<void(const std::string&)>;

// Smooths the points in place. A zero range of levels or positions counts as 1, and a
// level that the first pass fits exactly gets a capped weight, so every result is finite.
void SmoothPseudosection(std::vector<SmoothingPoint>& points,
                         const SmoothingProgress& progress = {});

}  // namespace qv
