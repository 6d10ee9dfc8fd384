/*
 * Fits a Cole-Cole model (m, tau, c) to a decay or, for frequency-domain data, to negated phase
 * tangents. The fit has two phases on one parameter block: ratios between channels settle tau and
 * c, then m is fitted to the values themselves with those two held. Both phases share one damped
 * Gauss-Newton step and one robust reweighting. One driver feeds it measured receiver data and
 * stores apparent parameters; the other feeds it curves from a cube of sections, one per parameter
 * group. Both build the time filter first, because the modelled response is computed from the
 * filter and its frequencies.
 */
#include "tdip/td_apparent.h"

#include <libalglib/linalg.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dataprep/qc/decay_fit.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Indices into the block, the limits, the transforms and StartValues alike. Slot 0 is the
// resistivity level, which the fit holds at 1 and does not step.
enum { ParM = 1, ParTau = 2, ParC = 3 };

// The absolute value makes both NoValue and -NoValue count as missing, so a marker whose sign was
// flipped is still recognised.
bool Missing(double v) {
  return std::fabs(v) == NoValue;
}

// The fit's frame: the object's filter, the data form, the limits and transforms.
struct FitFrame {
  // Held by reference: the frame must not outlive the object, and BuildTDTimeFilter must have
  // filled Omegas and TimeFilter before Response is called.
  const ResForwardInversTD& td;
  bool frequency;
  std::array<ParamTransform, 4> transforms;
  std::array<double, 4> lower{}, upper{};

  double Clamp(int p, double x) const { return std::clamp(x, lower[p], upper[p]); }
  double Forward(int p, double x) const { return transforms[p].Forward(x); }
  // The clamp keeps a stepped parameter inside its limits however far the step went in transformed
  // space.
  double Inverse(int p, double y) const { return Clamp(p, transforms[p].Inverse(y)); }
  double Derivative(int p, double x) const { return transforms[p].Derivative(x); }

  // The response r_k of (1, m, tau, c), and its derivative with respect to m. Decays are
  // divided by the model's own DC level as the forward takes it, Re rho at the lowest
  // frequency of the filter: the forward's decays are in parts of that level, and a
  // decay in parts of rho0 would overstate m by rho0 / Re rho(omega_0) (6 % for m 0.4,
  // tau 1 s, c 0.25 at 1e-3 rad/s).
  void Response(const ColeColeBlock& b, arofdoubleM& r, arofdoubleM* dm = nullptr) const {
    const int n = frequency ? td.Omegas.Length() : td.TimeFilter.Length();
    r = arofdoubleM(n, 0.0);
    if (dm) *dm = arofdoubleM(n, 0.0);
    if (frequency) {
      for (int k = 0; k < n; ++k) {
        const double w = td.Omegas[k];
        const complex rho = ColeColeTestResistivity(w, b[ParC], b[ParTau], b[ParM], 1.0);
        const complex d = ColeColeTestResistivity(w, b[ParC], b[ParTau], 1.0, 1.0);
        // The model is linear in m and equals 1 at m = 0, so its value at m = 1 minus 1 is the
        // exact derivative. No difference step is needed.
        const double dre = d.re - 1.0, dim = d.im;  // d rho / d m
        r[k] = rho.re != 0.0 ? -rho.im / rho.re : 0.0;
        // Quotient rule on -Im/Re. When Re rho is 0 both the value and the derivative stay 0
        // instead of dividing.
        if (dm && rho.re != 0.0) (*dm)[k] = -(dim * rho.re - rho.im * dre) / (rho.re * rho.re);
      }
      return;
    }
    const int nf = td.Omegas.Length();
    std::vector<double> im(nf), dim(nf);
    for (int j = 0; j < nf; ++j) {
      im[j] = ColeColeTestResistivity(td.Omegas[j], b[ParC], b[ParTau], b[ParM], 1.0).im;
      // Im rho is proportional to m, so its value at m = 1 serves as its derivative, without the
      // subtraction of 1 that the real part needs.
      dim[j] = ColeColeTestResistivity(td.Omegas[j], b[ParC], b[ParTau], 1.0, 1.0).im;
    }
    // level = 1 - m h with h = 1 - Re rho(omega_0) of m = 1.
    double level = 1.0, h = 0.0;
    if (nf > 0) {
      level = ColeColeTestResistivity(td.Omegas[0], b[ParC], b[ParTau], b[ParM], 1.0).re;
      h = 1.0 - ColeColeTestResistivity(td.Omegas[0], b[ParC], b[ParTau], 1.0, 1.0).re;
    }
    // With level 1 and h 0 the formulas below reduce to the plain filter sums, r = s and dm = ds.
    // The negated test also catches a NaN level.
    if (!(level > 0.0)) {  // m >= 1: no level to divide by
      level = 1.0;
      h = 0.0;
    }
    for (int k = 0; k < n; ++k) {
      const arofdoubleM& row = td.TimeFilter[k];
      double s = 0.0, ds = 0.0;
      for (int j = 0; j < nf && j < row.Length(); ++j) {
        s += row[j] * im[j];
        ds += row[j] * dim[j];
      }
      r[k] = s / level;
      // Quotient rule for s / level. As level = 1 - m h, its derivative is -h, which turns the
      // usual minus sign into the plus before s * h.
      if (dm) (*dm)[k] = (ds * level + s * h) / (level * level);
    }
  }
};

// The ratio pairs (value index, reference index) of the shape fit.
struct Ratio {
  int value;
  int reference;
};

// Pairs the valid channels with the two largest magnitudes as references, which keeps small, noisy
// values out of the denominators. Values 5, 3 and 1 give 3/5 and 1/5, then 5/3 and 1/3: n valid
// channels make 2(n - 1) ratios. With fewer than two the list is empty and the shape cannot be
// fitted.
std::vector<Ratio> ShapeRatios(const arofdoubleM& data, const arofdoubleM& weights) {
  std::vector<int> valid;
  for (int k = 0; k < data.Length(); ++k)
    if (weights[k] > 0.0) valid.push_back(k);
  std::stable_sort(valid.begin(), valid.end(),
                   [&](int a, int b) { return std::fabs(data[a]) > std::fabs(data[b]); });
  std::vector<Ratio> out;
  if (valid.size() < 2) return out;
  for (int ref = 0; ref < 2; ++ref)
    for (int k : valid)
      if (k != valid[ref]) out.push_back({k, valid[ref]});
  return out;
}

// Applied to data and model with the same pair list, so entry i of both results refers to the same
// two channels. A zero reference gives 0 rather than an infinity.
arofdoubleM RatiosOf(const arofdoubleM& v, const std::vector<Ratio>& ratios) {
  arofdoubleM out(static_cast<int>(ratios.size()));
  for (int i = 0; i < out.Length(); ++i) {
    const double ref = v[ratios[i].reference];
    out[i] = ref != 0.0 ? v[ratios[i].value] / ref : 0.0;
  }
  return out;
}

// The robust reduction of the weights by the residuals.
void RobustReweight(const arofdoubleM& residuals, arofdoubleM& w) {
  double s = 0.0, t = 0.0;
  for (int k = 0; k < w.Length(); ++k) {
    s += std::sqrt(w[k]) * residuals[k];
    t += std::pow(w[k], 0.25) * std::sqrt(residuals[k]);
  }
  // With no weighted residual left there is no scale to compare against, and s / t would divide by
  // zero.
  if (!(t > 0.0)) return;
  for (int k = 0; k < w.Length(); ++k)
    if (residuals[k] > 0.0) w[k] = std::min(w[k], std::sqrt(w[k]) / residuals[k] * s / t);
}

// The 15 damped solutions of the normal equations (n x n, row-major) for the right-hand
// side b: V diag(1 / (sigma + lambda)) U^T b for lambda log-spaced between the damping
// bounds from the diagonal.
std::vector<std::vector<double>> DampedSolutions(const std::vector<double>& a,
                                                 const std::vector<double>& b) {
  const int n = static_cast<int>(b.size());
  std::vector<std::vector<double>> out;
  double smallest = 0.0, largest = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = std::fabs(a[i * n + i]);
    // Zero diagonal entries are passed over, because a lower bound of 0 would break the
    // logarithmic spacing of lambda. Such an entry belongs to a parameter the data do not respond
    // to.
    if (d > 0.0 && (smallest == 0.0 || d < smallest)) smallest = d;
    largest = std::max(largest, d);
  }
  // An empty list, here or after a failed decomposition, makes DampedStep leave the block as it
  // was.
  if (!(largest > 0.0)) return out;
  alglib::real_1d_array sigma;
  alglib::real_2d_array u, vt;
  try {
    alglib::real_2d_array m;
    m.setlength(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m[i][j] = a[i * n + j];
    if (!alglib::rmatrixsvd(m, n, n, 1, 1, 2, sigma, u, vt)) return out;
  } catch (const alglib::ap_error&) {
    return out;
  }
  const double lo = smallest / 10.0, hi = largest * 10.0;
  for (int l = 0; l < 15; ++l) {
    // Diagonal entries 2 and 50 give lambda from 0.2 to 500, each 2500^(1/14), about 1.75, times
    // the one before. Small values come close to the full Gauss-Newton step, large ones give
    // short, cautious steps.
    const double lambda = lo * std::pow(hi / lo, l / 14.0);
    std::vector<double> x(n, 0.0);
    for (int k = 0; k < n; ++k) {
      // The singular values come in descending order, so sigma[0] is the largest. Directions below
      // 1e-9 of it carry no usable information and are left out of the solution.
      if (sigma[k] < 1e-9 * sigma[0]) continue;
      double t = 0.0;
      for (int i = 0; i < n; ++i) t += u[i][k] * b[i];
      t /= sigma[k] + lambda;
      for (int j = 0; j < n; ++j) x[j] += vt[k][j] * t;
    }
    out.push_back(std::move(x));
  }
  return out;
}

// One damped Gauss-Newton step over the free parameters: the Jacobian rows, the weighted
// residual and a misfit of a trial block; the best candidate is applied. Returns its
// misfit.
template <class Misfit>
void DampedStep(const FitFrame& f, const std::vector<int>& free,
                const std::vector<std::vector<double>>& jacobian, const arofdoubleM& residual,
                const Misfit& misfit, ColeColeBlock& block) {
  const int n = static_cast<int>(free.size());
  std::vector<double> a(n * n, 0.0), b(n, 0.0);
  for (int i = 0; i < residual.Length(); ++i)
    for (int p = 0; p < n; ++p) {
      // Builds J^T r and J^T J. Callers have already multiplied both the rows and the residual by
      // the weights, so no weight appears here.
      b[p] += jacobian[i][p] * residual[i];
      for (int q = 0; q < n; ++q) a[p * n + q] += jacobian[i][p] * jacobian[i][q];
    }
  // The block's own misfit is not among the candidates, so the chosen step may be worse than the
  // starting point. The phases therefore remember the best block they have seen. A trial with a
  // NaN misfit fails the comparison and is not chosen.
  double best = 1e300;
  ColeColeBlock chosen = block;
  for (const std::vector<double>& dx : DampedSolutions(a, b)) {
    ColeColeBlock trial = block;
    for (int p = 0; p < n; ++p)
      trial[free[p]] = f.Inverse(free[p], f.Forward(free[p], block[free[p]]) + dx[p]);
    const double m = misfit(trial);
    if (m < best) {
      best = m;
      chosen = trial;
    }
  }
  block = chosen;
}

double WeightedAbsSum(const arofdoubleM& obs, const arofdoubleM& model, const arofdoubleM& w) {
  double s = 0.0;
  for (int k = 0; k < obs.Length(); ++k) s += std::fabs((obs[k] - model[k]) * w[k]);
  return s;
}

// Fits tau and c to the ratios alone. In a decay, m and the DC level are factors common to all
// channels and cancel in a ratio, so a wrong starting m does not disturb the shape. Returns with
// the block unchanged when there are no ratios.
void ShapePhase(const FitFrame& f, const arofdoubleM& data, const arofdoubleM& weights,
                ColeColeBlock& block) {
  const std::vector<Ratio> ratios = ShapeRatios(data, weights);
  if (ratios.empty()) return;
  const arofdoubleM observed = RatiosOf(data, ratios);
  arofdoubleM w(observed.Length());
  // A negative ratio means that the two channels differ in sign, which counts for a tenth of a
  // regular one.
  for (int i = 0; i < w.Length(); ++i) w[i] = observed[i] >= 0.0 ? 1.0 : 0.1;
  auto modelRatios = [&](const ColeColeBlock& b) {
    ColeColeBlock unit = b;
    unit[ParM] = 1.0;
    arofdoubleM r;
    f.Response(unit, r);
    return RatiosOf(r, ratios);
  };
  // Captures w by reference, so after a reweighting the trial steps are judged with the reduced
  // weights.
  auto misfit = [&](const ColeColeBlock& b) { return WeightedAbsSum(observed, modelRatios(b), w); };
  const std::vector<int> free = {ParTau, ParC};
  ColeColeBlock best = block;
  double bestMisfit = 1e10, first = 0.0;
  for (int it = 0; it < 20; ++it) {
    const arofdoubleM model = modelRatios(block);
    // The first six rounds run with the initial weights, so that channels are not marked as
    // outliers against a model that is still far from the data.
    if (it >= 6) {
      arofdoubleM res(model.Length());
      for (int i = 0; i < res.Length(); ++i) res[i] = std::fabs(observed[i] - model[i]);
      RobustReweight(res, w);
    }
    arofdoubleM residual(model.Length());
    double m = 0.0;
    for (int i = 0; i < residual.Length(); ++i) {
      residual[i] = (observed[i] - model[i]) * w[i];
      m += std::fabs(residual[i]);
    }
    if (m < bestMisfit) {
      bestMisfit = m;
      best = block;
    }
    if (it == 0)
      first = m;
    else if (m < 1e-5 * first)
      break;
    std::vector<std::vector<double>> jac(model.Length(), std::vector<double>(2, 0.0));
    for (int p = 0; p < 2; ++p) {
      const int par = free[p];
      // Central difference over 1 % of the parameter: c = 0.5 is evaluated at 0.495 and 0.505. The
      // two points are not clamped, so they may lie slightly outside the limits. A parameter of 0
      // has no step and gets a zero column.
      const double h = 0.01 * block[par];
      ColeColeBlock up = block, down = block;
      up[par] += h;
      down[par] -= h;
      const arofdoubleM ru = modelRatios(up), rd = modelRatios(down);
      const double dxdp = f.Derivative(par, block[par]);
      for (int i = 0; i < model.Length(); ++i)
        jac[i][p] = h != 0.0 ? (ru[i] - rd[i]) / (2.0 * h) * dxdp * w[i] : 0.0;
    }
    DampedStep(f, free, jac, residual, misfit, block);
  }
  block[ParTau] = best[ParTau];
  block[ParC] = best[ParC];
}

// Fits m alone, with tau and c as ShapePhase left them. Here the values themselves are compared,
// since ratios say nothing about the amplitude.
void AmplitudePhase(const FitFrame& f, const arofdoubleM& data, arofdoubleM w,
                    ColeColeBlock& block) {
  auto misfit = [&](const ColeColeBlock& b) {
    arofdoubleM r;
    f.Response(b, r);
    return WeightedAbsSum(data, r, w);
  };
  ColeColeBlock best = block;
  double bestMisfit = 1e10;
  for (int it = 0; it < 5; ++it) {
    arofdoubleM r, dm;
    f.Response(block, r, &dm);
    arofdoubleM res(data.Length());
    // Channels of weight 0 may hold the NoValue marker. Setting their residual to 0 keeps the
    // marker out of the sums that scale the reweighting.
    for (int k = 0; k < res.Length(); ++k) res[k] = w[k] > 0.0 ? std::fabs(data[k] - r[k]) : 0.0;
    RobustReweight(res, w);
    arofdoubleM residual(data.Length());
    double m = 0.0;
    for (int k = 0; k < residual.Length(); ++k) {
      residual[k] = w[k] > 0.0 ? (data[k] - r[k]) * w[k] : 0.0;
      m += std::fabs(residual[k]);
    }
    if (m < bestMisfit) {
      bestMisfit = m;
      best = block;
    }
    const double dxdp = f.Derivative(ParM, block[ParM]);
    std::vector<std::vector<double>> jac(data.Length(), std::vector<double>(1, 0.0));
    for (int k = 0; k < data.Length(); ++k) jac[k][0] = dm[k] * dxdp * w[k];
    // With one free parameter the matrix is a single number a and lambda runs from a/10 to 10a, so
    // the candidates range from 1/1.1 = 0.91 down to 1/11 = 0.09 of the full step.
    DampedStep(f, {ParM}, jac, residual, misfit, block);
  }
  // The loop rates a block before stepping away from it, so the result of the fifth step still has
  // to be rated here.
  if (misfit(block) < bestMisfit) best = block;
  block[ParM] = best[ParM];
}

}  // namespace

// Gives 0 to a missing or excluded channel, 1 to a usable one, and 0.1 to a usable one whose sign
// opposes the largest value: 8, 5, -1 become 1, 1, 0.1. Exact zeros keep 1.
arofdoubleM ColeColeFitWeights(const ResForwardInversTD& td, const arofdoubleM& data) {
  const bool frequency = td.FrequencyDomainData();
  const arofboolM& excluded = td.EngineSettings().ChannelExcluded;
  const arofintM& kinds = td.WindowSettings().ChannelKinds;
  auto off = [&](int channel) {
    return channel >= 0 && channel < excluded.Length() && excluded[channel];
  };
  arofdoubleM w(data.Length(), 0.0);
  int phase = -1, largest = -1;
  for (int k = 0; k < data.Length(); ++k) {
    // Exclusion flags are indexed by channel, and decay value k belongs to channel k + 1.
    int channel = k + 1;
    if (frequency) {  // the k-th phase channel
      channel = -1;
      // The search resumes after the previous match, so kinds 0, 5, 5 map value 0 to channel 1 and
      // value 1 to channel 2. It must run before the missing test below, or a skipped value would
      // shift the later ones. Without a match the channel stays -1 and counts as not excluded.
      for (int c = phase + 1; c < kinds.Length(); ++c)
        if (kinds[c] == 5) {
          channel = phase = c;
          break;
        }
    }
    if (Missing(data[k]) || off(channel)) continue;
    w[k] = 1.0;
    if (largest < 0 || std::fabs(data[k]) > std::fabs(data[largest])) largest = k;
  }
  if (largest >= 0)
    for (int k = 0; k < w.Length(); ++k)
      if (w[k] > 0.0 && (data[k] < 0.0) != (data[largest] < 0.0) && data[k] != 0.0) w[k] = 0.1;
  return w;
}

// Works on a copy and writes the block only on success. It fails, leaving the block untouched,
// when the data length differs from the filter, no channel has a weight, a limit interval is empty
// or a transform cannot be set up.
bool FitColeColeDecay(const ResForwardInversTD& td, const arofdoubleM& data, bool apparentMode,
                      ColeColeBlock& block) {
  const bool frequency = td.FrequencyDomainData();
  const int n = frequency ? td.Omegas.Length() : td.TimeFilter.Length();
  if (data.Length() != n) return false;
  const arofdoubleM weights = ColeColeFitWeights(td, data);
  if (std::none_of(weights.begin(), weights.end(), [](double w) { return w > 0.0; })) return false;

  FitFrame f{td, frequency, {}, {}, {}};
  ColeColeBlock b = block;
  b[0] = 1.0;
  // Apparent mode replaces the caller's tau and c with fixed starting values, so of the caller's
  // block only m matters. It also admits negative m down to -1.
  if (apparentMode) {
    f.lower = {1.0, -1.0, 0.0001, 0.001};
    f.upper = {1.0, 1.0, 10.0, 1.0};
    b[ParC] = 0.5;
    b[ParTau] = 0.01;
  } else {
    const auto& lim = td.ParamLimits;
    // A negative limit means unset and takes the fallback. Limits for m are in percent, so an
    // upper limit of 80 becomes 0.8.
    auto bound = [](double v, double fallback) { return v >= 0.0 ? v : fallback; };
    f.lower = {1.0, bound(lim[1].Lower, 0.0) / 100.0, bound(lim[2].Lower, 0.0001),
               std::max(0.001, bound(lim[3].Lower, 0.001))};
    f.upper = {1.0, bound(lim[1].Upper, 100.0) / 100.0, bound(lim[2].Upper, 10.0),
               bound(lim[3].Upper, 1.0)};
  }
  for (int p = ParM; p <= ParC; ++p) {
    if (!(f.lower[p] < f.upper[p])) return false;
    if (!f.transforms[p].Init(p == ParTau, 0.0, f.lower[p], f.upper[p])) return false;
    // The start has to lie inside the limits before the phases apply the forward transform to it.
    b[p] = f.Clamp(p, b[p]);
  }
  // The order matters: the amplitude fit takes tau and c as given, so the shape must be settled
  // first.
  ShapePhase(f, data, weights, b);
  AmplitudePhase(f, data, weights, b);
  block = b;
  return true;
}

bool CalcApparentParameters(ResForwardInversTD& td, const Asource& mainSources) {
  // Parameters on the first receiver are taken to mean that the whole set is done. A caller that
  // wants a recalculation has to clear them first.
  if (!td.Data.IsEmpty() && !td.Data[0].Receivers.IsEmpty() &&
      !td.Data[0].Receivers[0].ApparentParams.IsEmpty())
    return true;
  const bool frequency = td.FrequencyDomainData();
  if (!td.BuildTDTimeFilter()) return false;
  const arofintM& kinds = td.WindowSettings().ChannelKinds;
  int total = 0, done = 0;
  for (const td::source& s : td.Data) total += s.Receivers.Length();
  double shown = 0.0;
  for (int i = 0; i < td.Data.Length(); ++i) {
    td::source& s = td.Data[i];
    for (int j = 0; j < s.Receivers.Length(); ++j) {
      // Main sources and receivers are matched to the time-domain ones by position. Without a
      // counterpart the values read from them become NoValue.
      const grpar* main = i < mainSources.Length() && j < mainSources[i].receivers.Length()
                              ? &mainSources[i].receivers[j]
                              : nullptr;
      const double app =
          main && j < mainSources[i].appObs.Length() ? mainSources[i].appObs[j] : NoValue;
      ColeColeBlock block{1.0, app != NoValue ? app / 100.0 : 0.0, td.StartValues[2],
                          td.StartValues[3]};
      arofdoubleM data;
      if (frequency) {
        for (int c = 0; c < kinds.Length(); ++c) {
          if (kinds[c] != 5) continue;
          const double ph = main && c < main->channels.Length() ? main->channels[c] : NoValue;
          // Phases are in degrees, and the tangent with its sign reversed equals the -Im/Re that
          // Response returns: -1 degree becomes 0.0175.
          data.Append(Missing(ph) ? NoValue : -std::tan(ph * std::numbers::pi / 180.0));
        }
      } else if (j < s.ChannelObs.Length()) {
        // A receiver without a DC value has no decay to normalise.
        const double dc = j < s.DCObs.Length() ? s.DCObs[j] : 0.0;
        data = arofdoubleM(s.ChannelObs[j].Length(), NoValue);
        for (int k = 0; k < data.Length(); ++k) {
          const double v = s.ChannelObs[j][k];
          if (!Missing(v) && dc != 0.0 && !Missing(dc)) data[k] = v / dc;
        }
        // The first valid normalised value is the starting m and replaces the one taken from the
        // main data.
        for (double v : data)
          if (!Missing(v)) {
            block[ParM] = v;
            break;
          }
      }
      if (FitColeColeDecay(td, data, true, block)) {
        block[ParM] *= 100.0;
        s.Receivers[j].ApparentParams = arofdoubleM{block[0], block[1], block[2], block[3]};
      } else {
        // A failed fit still stores four entries, so the receiver counts as processed on a later
        // call.
        s.Receivers[j].ApparentParams = arofdoubleM(4, NoValue);
      }
      ++done;
      const double percent = total > 0 ? 100.0 * done / total : 100.0;
      if (percent - shown > 1.0) {
        shown = percent;
        td.Host().ShowStatus("Apparent parameters calculation " +
                             FormatValue(std::round(percent), 0, false) + " %");
        td.Host().ProcessMessages();
      }
    }
  }
  td.Host().ShowStatus("");
  return true;
}

// Averages a cell with its four neighbours, reading from the input only, so the visiting order has
// no effect. Indices are clamped at the borders, which makes an edge cell stand in for its absent
// neighbours: a 10 among zeros becomes 2 inside the grid, but 6 in a corner, where it is counted
// three times. An empty neighbouring column also falls back to the cell itself.
ararofdoubleM SmoothGrid5(const ararofdoubleM& a) {
  ararofdoubleM out = CopyDoubleMatrix(a);
  const int nc = a.Length();
  for (int i = 0; i < nc; ++i) {
    const int nr = a[i].Length();
    for (int j = 0; j < nr; ++j) {
      auto at = [&](int c, int r) {
        c = std::clamp(c, 0, nc - 1);
        const arofdoubleM& column = a[c];
        return column.IsEmpty() ? a[i][j] : column[std::clamp(r, 0, column.Length() - 1)];
      };
      out[i][j] = (at(i - 1, j) + at(i, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1)) / 5.0;
    }
  }
  return out;
}

// The cube is indexed by window or frequency, then column, then row, and its first slice sets the
// shape of the results. The output grids are assigned at the end, so a false return leaves them as
// they were.
bool DeconvolveTDSections(ResForwardInversTD& td, const DynArray<ararofdoubleM>& cube,
                          ararofdoubleM& charge, ararofdoubleM& tau, ararofdoubleM& exponent) {
  if (cube.IsEmpty() || !td.BuildTDTimeFilter()) return false;
  const bool frequency = td.FrequencyDomainData();
  const arofdoubleM& abscissae = frequency ? td.Omegas : td.Times;
  const int nt = cube.Length();
  const ararofdoubleM& shape = cube[0];
  auto filled = [&](double v) {
    ararofdoubleM g = CopyDoubleMatrix(shape);
    for (arofdoubleM& c : g)
      for (double& x : c) x = v;
    return g;
  };
  ararofdoubleM m = filled(5.0 * (td.StartValues[1] / 100.0));
  ararofdoubleM t = filled(td.StartValues[2]);
  ararofdoubleM c = filled(td.StartValues[3]);
  auto inside = [&](const IntPoint& p) {
    return p.x >= 0 && p.x < shape.Length() && p.y >= 0 && p.y < shape[p.x].Length();
  };
  const int groups = td.ParamGroup.Length();
  double shown = 0.0;
  int done = 0;
  // Smoothing between passes lets neighbouring groups influence the starting values of the next
  // fit. The last pass is not smoothed, so the results are the fitted values themselves.
  for (int pass = 0; pass < 4; ++pass) {
    for (int g = 0; g < groups; ++g) {
      const int group = td.ParamGroup[g];
      if (group < 0 || group >= td.ParamCells.Length() || td.ParamCells[group].IsEmpty()) continue;
      const Points& cells = td.ParamCells[group];
      // The first cell represents its group: its curve and current parameters enter the fit, and
      // the result is written to the group's cells inside the grid.
      const IntPoint first = cells[0];
      if (!inside(first)) continue;
      decay::Curve curve;
      for (int k = 0; k < nt && k < abscissae.Length(); ++k) {
        const arofdoubleM& column = cube[k].Length() > first.x ? cube[k][first.x] : arofdoubleM();
        curve.emplace_back(abscissae[k],
                           first.y < column.Length() ? column[first.y] / 100.0 : NoValue);
      }
      curve = decay::FitDecayCurve(curve, false, 5, NoValue, NoValue);
      arofdoubleM data(static_cast<int>(curve.size()));
      for (int k = 0; k < data.Length(); ++k) data[k] = curve[k].second;
      ColeColeBlock block{1.0, m[first.x][first.y], t[first.x][first.y], c[first.x][first.y]};
      // When the fit fails, the cells keep their starting values, smoothed or initial, for the
      // next pass.
      if (FitColeColeDecay(td, data, false, block))
        for (const IntPoint& p : cells)
          if (inside(p)) {
            m[p.x][p.y] = block[ParM];
            t[p.x][p.y] = block[ParTau];
            c[p.x][p.y] = block[ParC];
          }
      ++done;
      const double percent = 100.0 * done / (4.0 * std::max(groups, 1));
      if (percent - shown > 1.0) {
        shown = percent;
        td.Host().ShowStatus("Deconvolution " + FormatValue(std::round(percent), 0, false) + " %");
        td.Host().ProcessMessages();
      }
    }
    if (pass < 3) {
      m = SmoothGrid5(m);
      t = SmoothGrid5(t);
      c = SmoothGrid5(c);
    }
  }
  // The fit works with m as a fraction, whereas the result is in percent like the input cube. Tau
  // and c need no conversion.
  for (arofdoubleM& column : m)
    for (double& v : column) v *= 100.0;
  charge = std::move(m);
  tau = std::move(t);
  exponent = std::move(c);
  td.Host().ShowStatus("Deconvolution complete");
  return true;
}

}  // namespace qv
