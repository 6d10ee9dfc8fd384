#pragma once

#include <vector>

#include "numeric/arrays.h"
#include "state/other_methods.h"

// The automatic 1D velocity estimate of the seismic window: one velocity-depth profile
// from all first-arrival picks, fitted over the depth nodes of the model section; it
// gives the joint inversion its velocity start model.
namespace qv {

// The picks binned to min(32, picks) offsets evenly spaced from the smallest positive
// to the largest offset, each time an inverse-square-distance average of all picks.
struct BinnedPicks {
  std::vector<double> X, T;
};
BinnedPicks BinFirstArrivals(const std::vector<double>& offsets, const std::vector<double>& times);

// Eleven damped Gauss-Newton steps on ln s fitting FirstArrivalTime(s, h, X) to T, the
// damping chosen per step among 15 values between the normal matrix's smallest and
// largest diagonal; s is kept within [1/7, 100] (velocities 0.01 to 7).
void FitSlownessProfile(const BinnedPicks& picks, const std::vector<double>& h,
                        std::vector<double>& s);

// Fills `AutoStartVelocities` with one velocity per depth interval of `depthNodes`
// from the picks of `survey`; false and `AutoStartVelocities` as it was when there are
// fewer than two picks or three depth nodes.
bool EstimateSRT1DModels(const adatasurv& survey, const arofdoubleM& depthNodes,
                         arofdoubleM& AutoStartVelocities);

}  // namespace qv
