#pragma once

#include "numeric/arrays.h"

// The layered depth settings of a new mesh, fitted to the pseudo-depths of the data.
namespace qv {

// The growth factor g of n layers whose first is t thick and whose total thickness
// t (1 + g + ... + g^(n-1)) comes within 1 % of D: g runs from 1.05 in steps of 0.001;
// a pass without a match below 1.15 makes the layers thinner or fewer (too deep at 1.15)
// or thicker or more (too shallow) and the search repeats. The result lies in
// 1.05 .. 1.149; n and t may change. Input that no pass fits within 1 % ends with the
// closest fit met. t = 0 (or a t or D that is not positive) changes nothing and returns
// `g` unchanged.
double FitMeshGrowthFactor(int& n, double& t, double D, double g);

// The layers fitted to the pseudo-depths t .. D of `levels` pseudosection levels: from
// 2 x levels layers (15 .. 30), a first layer of t and g = 1.1, the first layer made
// thinner twice while the fit stays near 1.07; n, t and g are the result.
struct FittedLayers {
  int n = 15;
  double t = 1.0;
  double g = 1.1;
};
FittedLayers FitLayersToPseudoDepths(int levels, double t, double D);

}  // namespace qv
