/*
 * Fits wavenumbers and weights so that a weighted sum of K0 terms reproduces the inverse distance
 * at the survey's electrode distances. A trial set is scored by building the kernel, solving the
 * normal equations for its weights, and taking the mean squared logarithm of the resulting ratios.
 * The search first moves the whole set through two spacing parameters, then frees the individual
 * wavenumbers inside fixed bounds. Both phases share a SearchState that keeps the best set seen,
 * not the last one tried, so the second must follow the first. Numerical trouble mostly travels as
 * a NaN or infinite misfit, which the searches reject or stop on.
 */
#include "engine/wavenumber_fit.h"

#include <libalglib/linalg.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "numeric/bessel.h"
#include "numeric/linear_algebra.h"

namespace qv {
namespace {

constexpr double kArccos099 = 0.1415394733244273;  // arccos(0.99)
// Stands for "nothing accepted yet": a misfit has to be below this to become the best, and
// comparisons with NaN fail as well.
constexpr double kStartMisfit = 1e30;

// A_ij for per-distance offsets y (y may be empty: all offsets 0).
ararofdoubleM TransformKernel(const arofdoubleM& k, const arofdoubleM& r, const arofdoubleM& y) {
  // An empty y makes the cosine 1 and the root r_j, which leaves the in-line kernel (2/pi) r K0(k
  // r). Otherwise y needs an entry for each distance. Distances and wavenumbers have to be
  // positive, since K0 diverges at zero.
  const int s = k.Length(), n = r.Length();
  ararofdoubleM a = MakeMatrix<arofdoubleM>(s, n);
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < n; ++j) {
      const double yj = y.IsEmpty() ? 0.0 : y[j];
      a[i][j] = kTwoOverPi * std::sqrt(r[j] * r[j] + yj * yj) * BesselK0(k[i] * r[j]) *
                std::cos(k[i] * yj);
    }
  }
  return a;
}

// G = A A^T and b = A 1, each row divided by the root of its diagonal (the columns
// stay, so the solution is that of the unscaled system).
void ScaledNormalEquations(const ararofdoubleM& a, ararofdoubleM& g, arofdoubleM& b) {
  // Dividing only the rows destroys the symmetry of G, so the callers solve it with a general SVD
  // rather than a symmetric method.
  const int s = a.Length();
  g = MakeMatrix<arofdoubleM>(s, s);
  b = arofdoubleM(s);
  for (int i = 0; i < s; ++i) {
    const arofdoubleM& ai = a[i];
    double sum = 0.0;
    for (double v : ai) sum += v;
    b[i] = sum;
    for (int e = 0; e < s; ++e) {
      double dot = 0.0;
      const arofdoubleM& ae = a[e];
      for (int j = 0; j < ai.Length(); ++j) dot += ai[j] * ae[j];
      g[i][e] = dot;
    }
  }
  for (int i = 0; i < s; ++i) {
    const double root = std::sqrt(g[i][i]);
    // A zero diagonal means the whole kernel row is zero, and with it the row of G and b. Skipping
    // it avoids 0/0, which would put NaN into the system.
    if (root == 0.0) continue;
    for (int e = 0; e < s; ++e) g[i][e] /= root;
    b[i] /= root;
  }
}

// Takes the unscaled kernel, because the row scaling of the normal equations does not change the
// weights. A NaN weight makes each ratio NaN, and so the misfit too.
arofdoubleM RatiosOf(const ararofdoubleM& a, const arofdoubleM& w, int n) {
  arofdoubleM u(n);
  for (int i = 0; i < a.Length(); ++i)
    for (int j = 0; j < n; ++j) u[j] += w[i] * a[i][j];
  return u;
}

bool AllFinite(const ararofdoubleM& g, const arofdoubleM& b) {
  for (const arofdoubleM& row : g)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  for (double v : b)
    if (!std::isfinite(v)) return false;
  return true;
}

// ALGLIB's SVD of the square matrix g. False when it fails.
bool AlglibSvd(const ararofdoubleM& g, alglib::real_1d_array& sigma, alglib::real_2d_array& u,
               alglib::real_2d_array& vt) {
  const int n = g.Length();
  // An ALGLIB exception is turned into the same false as an unsuccessful decomposition, so callers
  // have one failure path. On success the columns of u and the rows of vt are the singular
  // vectors; vt is already transposed.
  try {
    alglib::real_2d_array a;
    a.setlength(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = g[i][j];
    return alglib::rmatrixsvd(a, n, n, 1, 1, 2, sigma, u, vt);
  } catch (const alglib::ap_error&) {
    return false;
  }
}

// x = V diag(f) U^T b.
arofdoubleM SvdApply(const alglib::real_1d_array& f, const alglib::real_2d_array& u,
                     const alglib::real_2d_array& vt, const arofdoubleM& b) {
  // Adds up one singular direction at a time: the projection of b on column k of u, times f[k],
  // along row k of vt. A zero in f therefore drops that direction, which is how callers truncate
  // small singular values.
  const int n = b.Length();
  arofdoubleM x(n);
  for (int k = 0; k < n; ++k) {
    if (f[k] == 0.0) continue;
    double t = 0.0;
    for (int i = 0; i < n; ++i) t += u[i][k] * b[i];
    t *= f[k];
    for (int j = 0; j < n; ++j) x[j] += vt[k][j] * t;
  }
  return x;
}

// Largest and smallest of the non-zero diagonal elements; false when there are none.
bool DampingRange(const ararofdoubleM& g, double& largest, double& smallest) {
  bool any = false;
  for (int p = 0; p < g.Length(); ++p) {
    const double d = g[p][p];
    // The negated comparison skips NaN as well as zero. The diagonals passed in are sums of
    // squares, so what remains is positive and its logarithm can be taken for the damping range.
    // The outputs are left untouched when the result is false.
    if (!(std::abs(d) > 0.0)) continue;
    if (!any) {
      largest = smallest = d;
      any = true;
    } else {
      largest = std::max(largest, d);
      smallest = std::min(smallest, d);
    }
  }
  return any;
}

// G = J J^T and R_p = sum_j (-ln U_j) J_pj of the Gauss-Newton step in ln-space.
void GaussNewtonSystem(const ararofdoubleM& jac, const arofdoubleM& ratios, ararofdoubleM& g,
                       arofdoubleM& rhs) {
  // The rows of jac are derivatives of ln U, one row per parameter. The target is ln U = 0, so the
  // residual is -ln U_j and the solution is a step to be added to the logarithmic parameters.
  const int p = jac.Length(), n = ratios.Length();
  g = MakeMatrix<arofdoubleM>(p, p);
  rhs = arofdoubleM(p);
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < p; ++b) {
      double dot = 0.0;
      for (int j = 0; j < n; ++j) dot += jac[a][j] * jac[b][j];
      g[a][b] = dot;
    }
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += -std::log(ratios[j]) * jac[a][j];
    rhs[a] = sum;
  }
}

bool IsNaN(double v) {
  return std::isnan(v);
}

// One complete fit for one variant (in-line or off-line): the fitting rules that
// differ between the two.
struct FitVariant {
  std::function<TransformWeightFit(const arofdoubleM&)> fit;  // weight fit of a set
  WavenumberRange start;
  // In-line fits use 6 iterations with a patience of 3, so four misses in a row end the phase.
  // Off-line fits use 11 with a patience of 10, which in effect lets the iterations run out.
  int phase1Iterations = 6;
  int phase1Patience = 3;  // leave when the no-progress counter exceeds this
  bool nanSkipsPhase2 = false;
};

// Carries the result from phase 1 to phase 2. best and bestK are updated together on an
// improvement; bestK stays empty until a set is accepted, except that a NaN misfit can store the
// current set while best keeps its start value.
struct SearchState {
  double best = kStartMisfit;
  arofdoubleM bestK;
  bool skipPhase2 = false;
};

// Phase 1: the two log-spacing parameters (L, N).
void SearchSpacing(const FitVariant& v, int s, SearchState& st) {
  // L is the logarithm of the first wavenumber and N the logarithm of last over first, so L shifts
  // the set and N stretches it. Working in logarithms keeps the wavenumbers positive whatever the
  // step.
  double L = std::log(v.start.first);
  double N = std::log(v.start.last) - L;
  int counter = 0;
  auto misfitAt = [&](double l, double n) {
    return TransformMisfit(v.fit(LogSpacedWavenumbers(l, n, s)).ratios);
  };
  for (int iter = 0; iter < v.phase1Iterations; ++iter) {
    const arofdoubleM k = LogSpacedWavenumbers(L, N, s);
    const TransformWeightFit here = v.fit(k);
    const double F = TransformMisfit(here.ratios);
    // NaN arises from a negative ratio or a failed weight fit, and no derivatives can be formed
    // from it. The current set is kept if there is no better one, so that phase 2 has a start.
    if (IsNaN(F)) {
      if (st.bestK.IsEmpty()) st.bestK = k;
      st.skipPhase2 = v.nanSkipsPhase2;
      return;
    }
    if (F < st.best) {
      st.best = F;
      st.bestK = k;
      counter = 0;
      if (st.best < 1e-20) return;
    } else {
      ++counter;
    }
    if (counter > v.phase1Patience) return;

    // Central differences of U in L and N.
    const int n = here.ratios.Length();
    // Each difference refits the weights, so the derivative includes their response. Dividing by
    // 0.2, the full width of the +-0.1 step, and by U gives the derivative of ln U.
    ararofdoubleM jac = MakeMatrix<arofdoubleM>(2, n);
    for (int p = 0; p < 2; ++p) {
      const double dl = p == 0 ? 0.1 : 0.0, dn = p == 0 ? 0.0 : 0.1;
      const arofdoubleM up = v.fit(LogSpacedWavenumbers(L + dl, N + dn, s)).ratios;
      const arofdoubleM down = v.fit(LogSpacedWavenumbers(L - dl, N - dn, s)).ratios;
      for (int j = 0; j < n; ++j) jac[p][j] = (up[j] - down[j]) / 0.2 / here.ratios[j];
    }
    ararofdoubleM g;
    arofdoubleM rhs;
    GaussNewtonSystem(jac, here.ratios, g, rhs);
    double dmax = 0.0, dmin = 0.0;
    // L and N stay as they are, so the next iteration finds the same misfit and counts it as no
    // progress; the loop still ends.
    if (!DampingRange(g, dmax, dmin)) continue;
    // Ten dampings run from a tenth of the smallest diagonal to twice the largest: diagonals 4 and
    // 0.5 give 0.05 to 8. Weak damping allows long steps, strong damping short ones.
    const ararofdoubleM steps = DampedSolutions(g, rhs, 10, 2.0 * dmax, dmin / 10.0);

    const double L0 = L, N0 = N;
    // The trials compete only with each other, not with the current point, so the search may move
    // to a worse set. That loses nothing, because st keeps the best one, and a chosen trial enters
    // st only when the next iteration scores it.
    double trialBest = kStartMisfit;
    int chosen = -1;
    for (int m = 0; m < steps.Length(); ++m) {
      const double f = misfitAt(L0 + steps[m][0], N0 + steps[m][1]);
      if (std::isfinite(f) && f < trialBest) {
        trialBest = f;
        chosen = m;
      }
    }
    if (chosen >= 0) {
      L = L0 + steps[chosen][0];
      N = N0 + steps[chosen][1];
    }
  }
}

// Line search of phase 2 over the damped steps; returns the chosen trial, or k0.
arofdoubleM SearchFreeStep(const FitVariant& v, const arofdoubleM& k0, const ararofdoubleM& steps,
                           const WavenumberBounds& bounds) {
  // As in phase 1, the best finite trial wins even if it is worse than k0. If none is finite, k0
  // comes back and the caller counts another iteration without progress.
  double trialBest = kStartMisfit;
  arofdoubleM chosen = k0;
  for (const arofdoubleM& step : steps) {
    arofdoubleM trial = FreeWavenumberTrial(k0, step, bounds);
    const double f = TransformMisfit(v.fit(trial).ratios);
    if (std::isfinite(f) && f < trialBest) {
      trialBest = f;
      chosen = trial;
    }
  }
  return chosen;
}

// Phase 2, in-line: every wavenumber free, analytic derivatives.
void SearchFreeInLine(const FitVariant& v, const arofdoubleM& r, SearchState& st) {
  arofdoubleM k = st.bestK.Clone();
  // The bounds are taken once, from the phase 1 set. Recomputing them from the moving k would let
  // repeated steps drift past the neighbouring start values.
  const WavenumberBounds bounds = FreeWavenumberBounds(k);
  int counter = 0;
  for (int iter = 0; iter < 16; ++iter) {
    const WeightFitDerivatives d = WeightFitJacobian(k, r);
    const double F = TransformMisfit(d.ratios);
    // Written as a negation so that a NaN misfit counts as no progress instead of becoming the
    // best. The first pass scores the phase 1 set again, with the unscaled normal equations of
    // WeightFitJacobian.
    if (!(F < st.best)) {
      ++counter;
    } else {
      st.best = F;
      st.bestK = k;
      counter = 0;
    }
    if (counter > 4) return;
    ararofdoubleM g;
    arofdoubleM rhs;
    GaussNewtonSystem(d.q, d.ratios, g, rhs);
    double dmax = 0.0, dmin = 0.0;
    if (!DampingRange(g, dmax, dmin)) continue;
    k = SearchFreeStep(v, k, DampedSolutions(g, rhs, 8, dmax, dmin / 10.0), bounds);
  }
}

// Phase 2, off-line: every wavenumber free, derivatives by central differences of 5 %.
void SearchFreeOffLine(const FitVariant& v, SearchState& st) {
  arofdoubleM k = st.bestK.Clone();
  const WavenumberBounds bounds = FreeWavenumberBounds(k);
  const int s = k.Length();
  int counter = 0;
  for (int iter = 0; iter < 6; ++iter) {
    const TransformWeightFit here = v.fit(k);
    const double F = TransformMisfit(here.ratios);
    if (IsNaN(F)) {
      if (st.bestK.IsEmpty()) st.bestK = k;
      return;
    }
    if (F < st.best) {
      st.best = F;
      st.bestK = k;
      counter = 0;
    } else {
      ++counter;
    }
    if (counter > 5) return;
    const int n = here.ratios.Length();
    ararofdoubleM q = MakeMatrix<arofdoubleM>(s, n);
    for (int i = 0; i < s; ++i) {
      // One wavenumber moves at a time and the weights are refitted on both sides, which costs 2s
      // weight fits per iteration: 20 for ten wavenumbers, before the ten trial steps.
      arofdoubleM up = k.Clone(), down = k.Clone();
      up[i] = k[i] * 1.05;
      down[i] = k[i] * 0.95;
      const arofdoubleM uUp = v.fit(up).ratios, uDown = v.fit(down).ratios;
      // The two factors k[i] cancel, leaving the difference divided by 0.1 and by U, the
      // derivative of ln U by ln k. Ratios of 1.02 and 0.98 around U = 1 give 0.04 / 0.1 = 0.4.
      for (int j = 0; j < n; ++j)
        q[i][j] = (uUp[j] - uDown[j]) / (2.0 * 0.05 * k[i]) * k[i] / here.ratios[j];
    }
    ararofdoubleM g;
    arofdoubleM rhs;
    GaussNewtonSystem(q, here.ratios, g, rhs);
    double dmax = 0.0, dmin = 0.0;
    if (!DampingRange(g, dmax, dmin)) continue;
    k = SearchFreeStep(v, k, DampedSolutions(g, rhs, 10, 10.0 * dmax, dmin), bounds);
  }
}

}  // namespace

TransformWeightFit FitTransformWeights(const arofdoubleM& k, const arofdoubleM& r, double y) {
  arofdoubleM offsets;
  // Offset 0 leaves the vector empty, which TransformKernel reads as zero offsets throughout.
  if (y != 0.0) offsets = arofdoubleM(r.Length(), y);
  const ararofdoubleM a = TransformKernel(k, r, offsets);
  ararofdoubleM g;
  arofdoubleM b;
  ScaledNormalEquations(a, g, b);
  TransformWeightFit out;
  out.weights = SolveSvd(g, b, 1e-12);
  out.ratios = RatiosOf(a, out.weights, r.Length());
  return out;
}

TransformWeightFit FitTransformWeightsOffLine(const arofdoubleM& k, const arofdoubleM& r,
                                              const arofdoubleM& y) {
  const ararofdoubleM a = TransformKernel(k, r, y);
  ararofdoubleM g;
  arofdoubleM b;
  ScaledNormalEquations(a, g, b);
  const int s = k.Length();
  TransformWeightFit out;
  // NaN is the failure value: if the system is not finite or the SVD fails, these weights survive,
  // the ratios and the misfit become NaN, and the searches discard the set.
  out.weights = arofdoubleM(s, std::numeric_limits<double>::quiet_NaN());
  alglib::real_1d_array sigma;
  alglib::real_2d_array u, vt;
  if (s > 0 && AllFinite(g, b) && AlglibSvd(g, sigma, u, vt)) {
    double largest = 0.0;
    for (int i = 0; i < s; ++i) largest = std::max(largest, sigma[i]);
    alglib::real_1d_array f;
    f.setlength(s);
    // Directions below the relative threshold are dropped rather than divided by. With a largest
    // singular value of 5, anything under 5e-14 gets the factor 0.
    for (int i = 0; i < s; ++i) f[i] = sigma[i] < 1e-14 * largest ? 0.0 : 1.0 / sigma[i];
    out.weights = SvdApply(f, u, vt, b);
  }
  out.ratios = RatiosOf(a, out.weights, r.Length());
  return out;
}

double TransformMisfit(const arofdoubleM& ratios) {
  // An empty set has no mean, and NaN keeps it from passing as a perfect fit.
  if (ratios.IsEmpty()) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (double u : ratios) {
    // The logarithm weighs a ratio of 2 like one of 0.5. A zero ratio gives infinity and a
    // negative one NaN, which is why the line searches test with isfinite. Ratios 1.1 and 0.9 give
    // (0.00908 + 0.01110) / 2, about 0.0101.
    const double l = std::log(u);
    sum += l * l;
  }
  return sum / ratios.Length();
}

arofdoubleM LogSpacedWavenumbers(double start, double span, int count) {
  arofdoubleM k(std::max(count, 0));
  // A count of 1 is handled apart because the spacing would be 0/0. Start 0, span ln 100 and count
  // 3 give 1, 10 and 100.
  for (int i = 0; i < k.Length(); ++i)
    k[i] = count == 1 ? std::exp(start) : std::exp(start + i * span / (count - 1));
  return k;
}

ararofdoubleM DampedSolutions(const ararofdoubleM& g, const arofdoubleM& b, int count,
                              double lambdaMax, double lambdaMin) {
  const int n = b.Length();
  // An empty result is the failure signal; the callers' loops over the steps then do nothing and
  // the current point stays.
  if (n == 0 || g.Length() != n || count < 1 || !AllFinite(g, b)) return {};
  alglib::real_1d_array sigma;
  alglib::real_2d_array u, vt;
  if (!AlglibSvd(g, sigma, u, vt)) return {};
  ararofdoubleM out(count);
  alglib::real_1d_array f;
  f.setlength(n);
  for (int m = 0; m < count; ++m) {
    const double t = count == 1 ? 0.0 : static_cast<double>(m) / (count - 1);
    // Both limits have to be positive for the logarithms. Limits 0.01 and 1 with count 3 give
    // 0.01, 0.1 and 1; a count of 1 uses lambdaMin alone.
    const double lambda =
        std::exp(std::log(lambdaMin) + (std::log(lambdaMax) - std::log(lambdaMin)) * t);
    // For the symmetric, positive semidefinite G = J J^T the singular values are eigenvalues, so
    // this solves (G + lambda I) x = b without another decomposition per damping.
    for (int k = 0; k < n; ++k) f[k] = sigma[k] == 0.0 ? 0.0 : 1.0 / (sigma[k] + lambda);
    out[m] = SvdApply(f, u, vt, b);
  }
  return out;
}

WeightFitDerivatives WeightFitJacobian(const arofdoubleM& k, const arofdoubleM& r) {
  const int s = k.Length(), n = r.Length();
  ararofdoubleM a = MakeMatrix<arofdoubleM>(s, n);
  ararofdoubleM da = MakeMatrix<arofdoubleM>(s, n);  // dA_ij / dk_i
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = k[i] * r[j];
      a[i][j] = kTwoOverPi * r[j] * BesselK0(x);
      da[i][j] = -kTwoOverPi * r[j] * r[j] * BesselK1(x);
    }
  }
  // The rows are not scaled here, unlike in ScaledNormalEquations. The right-hand side c below
  // comes from differentiating the plain G w = b, so scaling G alone would give wrong weight
  // derivatives.
  ararofdoubleM g = MakeMatrix<arofdoubleM>(s, s);
  arofdoubleM b(s);
  for (int e = 0; e < s; ++e) {
    for (int j = 0; j < n; ++j) b[e] += a[e][j];
    for (int f = 0; f < s; ++f) {
      double dot = 0.0;
      for (int j = 0; j < n; ++j) dot += a[e][j] * a[f][j];
      g[e][f] = dot;
    }
  }

  WeightFitDerivatives out;
  out.q = MakeMatrix<arofdoubleM>(s, n);
  ararofdoubleM u = MakeMatrix<arofdoubleM>(s, s);
  for (int e = 0; e < s; ++e)
    for (int f = 0; f < s; ++f) u[e][f] = g[e][f];
  SvdFactors svd = SvdDecompose(u);
  // The truncation is done once, before the solves for the weights and for their derivatives, so
  // both use the same reduced system.
  double largest = 0.0;
  for (double w : svd.w) largest = std::max(largest, w);
  for (double& w : svd.w)
    if (w < 1e-12 * largest) w = 0.0;
  const arofdoubleM w = SvdBackSubstitute(u, svd.w, svd.v, b);
  out.ratios = RatiosOf(a, w, n);

  // Differentiating G w = b gives G dw = db - dG w. The column part of dG contributes -aDa w_m to
  // each entry of c. The row part contributes the sum of da_mj U_j, since the weighted kernel sum
  // is already U, and only to entry m.
  for (int m = 0; m < s; ++m) {
    // c = -(dG/dk_m) w + db/dk_m, with dG/dk_m non-zero only in row and column m.
    double daU = 0.0, daSum = 0.0;
    for (int j = 0; j < n; ++j) {
      daU += da[m][j] * out.ratios[j];
      daSum += da[m][j];
    }
    arofdoubleM c(s);
    for (int e = 0; e < s; ++e) {
      double aDa = 0.0;
      for (int j = 0; j < n; ++j) aDa += a[e][j] * da[m][j];
      c[e] = -aDa * w[m];
    }
    c[m] += -daU + daSum;
    const arofdoubleM dw = SvdBackSubstitute(u, svd.w, svd.v, c);
    for (int j = 0; j < n; ++j) {
      // The first term is the direct effect of moving k_m, the loop adds the effect of the
      // refitted weights. Multiplying by k_m / U_j then turns dU/dk into d ln U / d ln k, the form
      // GaussNewtonSystem expects.
      double du = w[m] * da[m][j];
      for (int v = 0; v < s; ++v) du += dw[v] * a[v][j];
      out.q[m][j] = du / out.ratios[j] * k[m];
    }
  }
  return out;
}

int ChooseWavenumberCount(const arofdoubleM& logMisfits, int firstCount) {
  int bestCount = firstCount;
  double bestValue = std::numeric_limits<double>::infinity();
  for (int m = 0; m < logMisfits.Length(); ++m) {
    // With firstCount 5 and logarithms -10, -11 and -11.3 the penalised values are -10, -10.3 and
    // -9.9, so 6 is chosen although 7 fits better.
    const double v = logMisfits[m] + 0.7 * m;
    if (v < bestValue) {
      bestValue = v;
      bestCount = firstCount + m;
    }
  }
  return bestCount;
}

// Both ends come from the survey's own distances and nothing else, so that a survey
// shrunk or stretched as a whole gets the same set in k r and the same apparent values.
WavenumberRange InLineStartRange(const arofdoubleM& r) {
  // r must hold at least one distance, as both iterators are dereferenced, and the distances must
  // be positive. Distances from 1 to 100 give a start range from about 0.001415 to 3.1416.
  const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
  return {kArccos099 / *hi, std::numbers::pi / *lo};
}

WavenumberRange OffLineStartRange(const arofdoubleM& r, const arofdoubleM& y) {
  const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
  // The larger of the farthest distance and the largest offset sets the low end. Distances 2 to 50
  // with offsets up to 80 give 0.14154 / 80, about 0.00177, and 2 pi / 2, about 3.1416.
  double far = *hi;
  for (double v : y) far = std::max(far, v);
  return {kArccos099 / far, 2.0 * std::numbers::pi / *lo};
}

WavenumberBounds FreeWavenumberBounds(const arofdoubleM& k) {
  // k has to be ascending and positive. For 1, 10, 100 the intervals are 0.1 to 2.15, 4.64 to 21.5
  // and 21.5 to 1000: the last two touch but do not overlap, so trials keep their order. A single
  // wavenumber may move by a factor of ten either way.
  const int s = k.Length();
  WavenumberBounds b{arofdoubleM(s), arofdoubleM(s)};
  if (s == 0) return b;
  auto ln = [&](int i) { return std::log(k[i]); };
  for (int i = 0; i < s; ++i) {
    b.lower[i] = i == 0 ? k[0] / 10.0 : std::exp(ln(i) - (ln(i) - ln(i - 1)) / 3.0);
    b.upper[i] = i == s - 1 ? 10.0 * k[i] : std::exp(ln(i) + (ln(i + 1) - ln(i)) / 3.0);
  }
  // The last one is held against the wavenumber two places below it.
  if (s >= 3) b.lower[s - 1] = std::exp(ln(s - 1) - (ln(s - 1) - ln(s - 3)) / 3.0);
  return b;
}

arofdoubleM FreeWavenumberTrial(const arofdoubleM& k0, const arofdoubleM& step,
                                const WavenumberBounds& bounds) {
  arofdoubleM k(k0.Length());
  for (int i = 0; i < k.Length(); ++i) {
    // Clipping before the exponential limits the factor to e^10, about 22026, so a huge step from
    // weak damping cannot overflow; the bounds then do the finer limiting.
    const double d = std::clamp(step[i], -10.0, 10.0);
    k[i] = std::exp(std::log(k0[i]) + d);
    k[i] = std::max(k[i], bounds.lower[i]);
    k[i] = std::min(k[i], bounds.upper[i]);
  }
  return k;
}

void RemoveNegligibleWavenumbers(arofdoubleM& waves, arofdoubleM& weights) {
  std::vector<double> k = waves.ToVector(), w = weights.ToVector();
  bool removed = true;
  while (removed) {
    removed = false;
    // Going backwards means an erase shifts only entries already visited. Both vectors are erased
    // at the same index to stay parallel. Weights 1e-21 and 0 lose the second only, because the
    // size check keeps the last one. NaN weights fail the comparison and stay.
    for (int i = static_cast<int>(w.size()) - 1; i >= 0 && w.size() > 1; --i) {
      if (std::abs(w[i]) <= 1e-20) {
        w.erase(w.begin() + i);
        k.erase(k.begin() + i);
        removed = true;
      }
    }
  }
  waves = arofdoubleM::FromVector(k);
  weights = arofdoubleM::FromVector(w);
}

WavenumberSetFit FitWavenumberSet(int count, const arofdoubleM& r) {
  const int s = std::max(count, 1);
  FitVariant v;
  v.fit = [&r](const arofdoubleM& k) { return FitTransformWeights(k, r, 0.0); };
  v.start = InLineStartRange(r);
  v.phase1Iterations = 6;
  v.phase1Patience = 3;
  v.nanSkipsPhase2 = false;

  SearchState st;
  SearchSpacing(v, s, st);
  // Still empty when no phase 1 misfit fell below the start value and none was NaN, for instance
  // when they were infinite. Phase 2 needs a set to start from, so the plain start spacing is
  // used.
  if (st.bestK.IsEmpty())
    st.bestK =
        LogSpacedWavenumbers(std::log(v.start.first), std::log(v.start.last / v.start.first), s);
  SearchFreeInLine(v, r, st);

  WavenumberSetFit out;
  out.waves = st.bestK.Clone();
  // The weights belong to this exact set and are not refitted after the removal, whose dropped
  // terms hardly contribute. The reported misfit is likewise that of the full set.
  out.weights = FitTransformWeights(out.waves, r, 0.0).weights;
  RemoveNegligibleWavenumbers(out.waves, out.weights);
  out.misfit = st.best;
  return out;
}

WavenumberSetFit FitWavenumberSetOffLine(int count, const arofdoubleM& r, const arofdoubleM& y) {
  const int s = std::max(count, 1);
  FitVariant v;
  // r and y are captured by reference, so the variant must not outlive this call.
  v.fit = [&r, &y](const arofdoubleM& k) { return FitTransformWeightsOffLine(k, r, y); };
  v.start = OffLineStartRange(r, y);
  v.phase1Iterations = 11;
  v.phase1Patience = 10;
  v.nanSkipsPhase2 = true;

  SearchState st;
  SearchSpacing(v, s, st);
  if (st.bestK.IsEmpty())
    st.bestK =
        LogSpacedWavenumbers(std::log(v.start.first), std::log(v.start.last / v.start.first), s);
  // After a NaN in phase 1 the set goes straight to the final weights. In-line fits run their
  // second phase regardless.
  if (!st.skipPhase2) SearchFreeOffLine(v, st);

  WavenumberSetFit out;
  out.waves = st.bestK.Clone();
  out.weights = FitTransformWeightsOffLine(out.waves, r, y).weights;
  RemoveNegligibleWavenumbers(out.waves, out.weights);
  out.misfit = st.best;
  return out;
}

}  // namespace qv
