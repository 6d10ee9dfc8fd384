#include "modeltools/mesh_growth_factor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

constexpr double kGrowthFirst = 1.05;
constexpr double kGrowthStep = 0.001;
constexpr double kGrowthLast = 1.15;
// Ordinary input fits within a few dozen passes. Where the 0.001 steps of the factor
// jump over the 1 % window for every count the passes visit (very many layers), the
// search would go on for ever: it ends after this many with the closest fit met.
constexpr int kMaxFitPasses = 2000;

// The total thickness of n layers from t growing by g.
double LayeredDepth(int n, double t, double g) {
  double sum = 0.0, term = 1.0;
  for (int k = 0; k < n; ++k, term *= g) sum += term;
  return t * sum;
}

}  // namespace

double FitMeshGrowthFactor(int& n, double& t, double D, double g) {
  if (!(t > 0.0) || !(D > 0.0) || !std::isfinite(t) || !std::isfinite(D) || n < 1) return g;
  const int initialCount = n;
  // The closest fit met, for input whose passes never land within 1 %.
  double bestError = std::numeric_limits<double>::infinity(), bestT = t, bestG = g;
  int bestN = n;
  for (int pass = 0; pass < kMaxFitPasses; ++pass) {
    double trial = kGrowthFirst;
    double S = 0.0;
    for (int i = 0; i <= 100; ++i) {
      if (i > 0) trial += kGrowthStep;
      S = LayeredDepth(n, t, trial);
      const double error = std::abs(D - S) / D;
      if (error < 0.01 && trial < kGrowthLast) return trial;
      if (error < bestError && trial < kGrowthLast) {
        bestError = error;
        bestN = n;
        bestT = t;
        bestG = trial;
      }
    }
    if (S > D) {
      if (1.5 * n <= initialCount || n < 15)
        t *= 0.9;
      else
        --n;
    } else if (S < D) {
      if (initialCount <= n / 1.5)
        t /= 0.9;
      else
        ++n;
    }
  }
  n = bestN;
  t = bestT;
  return bestG;
}

FittedLayers FitLayersToPseudoDepths(int levels, double t, double D) {
  int n = std::clamp(2 * levels, 15, 30);
  double g = FitMeshGrowthFactor(n, t, D, 1.1);
  if (g <= 1.07 && t > 1.0) {
    t *= 0.66;
    g = FitMeshGrowthFactor(n, t, D, g);
  }
  if (g <= 1.08 && t > 1.0) {
    t *= 0.8;
    g = FitMeshGrowthFactor(n, t, D, g);
  }
  return {n, t, g};
}

}  // namespace qv
