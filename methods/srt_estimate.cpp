/*
 * Turns the first-arrival picks of a survey into a start profile of velocity against depth.
 * EstimateSRT1DModels collects pairs of offset and time, BinFirstArrivals smooths them onto an
 * even offset grid, and FitSlownessProfile adjusts slowness, the reciprocal of velocity, to bring
 * ModelTimes closer to the binned times. The fit works in place on s, so the caller seeds it first
 * and inverts it to velocity afterwards.
 */
#include "methods/srt_estimate.h"

#include <algorithm>
#include <cmath>

#include "methods/first_arrival_time.h"
#include "numeric/linear_algebra.h"

namespace qv {
namespace {

constexpr double kNoValue = 123456789.0;

// An offset of exactly 0 keeps time 0 without a call to FirstArrivalTime; FitSlownessProfile sets
// the observed time to 0 there too, so such a bin adds no residual.
std::vector<double> ModelTimes(const BinnedPicks& picks, const std::vector<double>& h,
                               const std::vector<double>& s) {
  std::vector<double> t(picks.X.size(), 0.0);
  for (std::size_t i = 0; i < t.size(); ++i)
    if (picks.X[i] != 0.0) t[i] = FirstArrivalTime(s, h, picks.X[i]);
  return t;
}

}  // namespace

BinnedPicks BinFirstArrivals(const std::vector<double>& offsets, const std::vector<double>& times) {
  BinnedPicks out;
  const std::size_t n = std::min(offsets.size(), times.size());
  if (n < 2) return out;
  double a = 1e300, b = -1e300;
  for (std::size_t k = 0; k < n; ++k) {
    if (offsets[k] > 0) a = std::min(a, offsets[k]);
    b = std::max(b, offsets[k]);
  }
  // With no positive offset a is still 1e300; the grid then collapses onto the largest offset.
  if (a > b) a = b;
  const std::size_t L = std::min<std::size_t>(32, n);
  for (std::size_t i = 0; i < L; ++i) {
    // n is at least 2 here, so L - 1 cannot be zero; two picks at 10 and 50 give the grid 10, 50.
    const double x = a + (b - a) * static_cast<double>(i) / static_cast<double>(L - 1);
    double num = 0.0, den = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      // The 0.01 keeps the weight finite where x meets a pick: distance 0 weighs 100, distance 1
      // about 0.99.
      const double w = 1.0 / ((x - offsets[k]) * (x - offsets[k]) + 0.01);
      num += times[k] * w;
      den += w;
    }
    out.X.push_back(x);
    out.T.push_back(num / den);
  }
  return out;
}

void FitSlownessProfile(const BinnedPicks& picks, const std::vector<double>& h,
                        std::vector<double>& s) {
  const int m = static_cast<int>(s.size());
  const int n = static_cast<int>(picks.X.size());
  if (m == 0 || n == 0) return;
  std::vector<double> observed(n, 0.0);
  for (int i = 0; i < n; ++i)
    if (picks.X[i] != 0.0 && picks.T[i] != 0.0) observed[i] = picks.T[i];
  auto misfitOf = [&](const std::vector<double>& model) {
    const auto c = ModelTimes(picks, h, model);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::abs(observed[i] - c[i]);
    return sum;
  };
  for (int iteration = 0; iteration < 11; ++iteration) {
    const auto calc = ModelTimes(picks, h, s);
    std::vector<double> r(n);
    for (int i = 0; i < n; ++i) r[i] = observed[i] - calc[i];
    std::vector<std::vector<double>> J(m, std::vector<double>(n));
    for (int j = 0; j < m; ++j) {
      auto up = s, down = s;
      up[j] += 1e-4;
      down[j] -= 1e-4;
      const auto tu = ModelTimes(picks, h, up), td = ModelTimes(picks, h, down);
      // Central difference over the 2e-4 span; the factor s[j] turns dt/ds into dt/d(ln s), the
      // variable the step is taken in.
      for (int i = 0; i < n; ++i) J[j][i] = (tu[i] - td[i]) / 2e-4 * s[j];
    }
    ararofdoubleM A(m);
    arofdoubleM g(m);
    double lmin = 1e300, lmax = -1e300;
    for (int j = 0; j < m; ++j) {
      A[j].SetLength(m);
      for (int l = 0; l < m; ++l) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += J[j][i] * J[l][i];
        A[j][l] = sum;
      }
      double gj = 0.0;
      for (int i = 0; i < n; ++i) gj += J[j][i] * r[i];
      g[j] = gj;
      if (A[j][j] > 0) lmin = std::min(lmin, A[j][j]);
      lmax = std::max(lmax, A[j][j]);
    }
    if (!(lmin <= lmax) || lmax <= 0) return;  // no pick depends on the model
    auto trial = [&](double lambda) {
      ararofdoubleM damped(m);
      for (int j = 0; j < m; ++j) {
        damped[j].SetLength(m);
        for (int l = 0; l < m; ++l) damped[j][l] = A[j][l];
        // Adds lambda times a roughness matrix; for m = 3 its rows are (1, -1, 0), (-1, 2, -1),
        // (0, -1, 1). An equal change in all layers costs nothing, only differences between
        // neighbouring changes are damped.
        damped[j][j] += (j == 0 || j == m - 1) ? lambda : 2 * lambda;
        if (j > 0) damped[j][j - 1] -= lambda;
        if (j + 1 < m) damped[j][j + 1] -= lambda;
      }
      const arofdoubleM delta = SolveSvd(damped, g, 1e-12);
      auto next = s;
      // Half of the solved step is taken, and in the logarithm, so slowness stays positive even
      // before the clamp.
      for (int j = 0; j < m; ++j)
        next[j] = std::clamp(std::exp(std::log(s[j]) + 0.5 * delta[j]), 1.0 / 7.0, 100.0);
      return next;
    };
    double bestRating = 1e300, bestLambda = lmin;
    for (int k = 14; k >= 0; --k) {
      const double lambda = std::exp(std::log(lmin) + (std::log(lmax) - std::log(lmin)) * k / 14.0);
      const double rating = std::log(std::max(misfitOf(trial(lambda)), 1e-30));
      if (rating <= bestRating) {  // ties: the smaller damping
        bestRating = rating;
        bestLambda = lambda;
      }
    }
    s = trial(bestLambda);
  }
}

bool EstimateSRT1DModels(const adatasurv& survey, const arofdoubleM& depthNodes,
                         arofdoubleM& AutoStartVelocities) {
  std::vector<double> offsets, times;
  for (const auto& shot : survey)
    for (int k = 0; k < shot.RecX.Length() && k < shot.Observed.Length(); ++k) {
      const double t = shot.Observed[k];
      if (t == kNoValue || !(t > 0)) continue;
      const double depth = k < shot.RecDepth.Length() ? shot.RecDepth[k] : 0.0;
      // Straight distance from shot to receiver, whatever the sign of the depths: a shot at x = 0,
      // depth 3 and a receiver at x = 4, depth 0 are 5 apart.
      offsets.push_back(std::hypot(shot.X - shot.RecX[k], std::abs(shot.Depth) - std::abs(depth)));
      times.push_back(t);
    }
  // Fewer than two picks or three depth nodes leave nothing to fit.
  if (offsets.size() < 2 || depthNodes.Length() < 3) return false;
  const int M = depthNodes.Length() - 1;
  std::vector<double> h, s(M);
  // The last interval gets no thickness: five nodes give M = 4 slownesses and three values in h.
  for (int j = 0; j + 1 < M; ++j) h.push_back(depthNodes[j + 1] - depthNodes[j]);
  // Velocities rise evenly from 0.1 to 5.0: M = 3 gives 0.1, 2.55 and 5.0. The three-node minimum
  // makes M at least 2, so M - 1 is not zero.
  for (int j = 0; j < M; ++j) s[j] = 1.0 / (0.1 + 4.9 * j / (M - 1));
  FitSlownessProfile(BinFirstArrivals(offsets, times), h, s);
  AutoStartVelocities.SetLength(M);
  for (int j = 0; j < M; ++j) AutoStartVelocities[j] = 1.0 / s[j];
  return true;
}

}  // namespace qv
