/*
 * Builds an approximate resistivity section from one-dimensional inversions along an electrode
 * line. Find1dapproxprof checks the grid, spreads sounding positions over the line, gathers the
 * readings near each one and passes them to Invert1DSounding, which fits layers whose thicknesses
 * come from the grid rows. InterpolateSoundings then fills the grid columns between the soundings.
 * Inside the inversion the records are shared state: VesForward overwrites their calculated
 * values, so residuals belong to the model computed last.
 */
#include "methods/quick1d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/linear_algebra.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// The iteration count is fixed, with no test for convergence. Each iteration costs kDampingTrials
// + 1 forward runs, as the winning trial is run again.
constexpr int kIterations = 20;
constexpr int kDampingTrials = 7;
constexpr int kReweightFrom = 3;
// The distance standing for a missing N or B electrode.
constexpr double kMissingDistance = 10000.0;

using Matrix = std::vector<std::vector<double>>;

// A NaN weight or reading fails the comparisons and is rejected as well. Residual takes the
// logarithm of the reading, so a value of zero or less has to stop here.
bool Valid(const VesRecord& r) {
  return r.ObservedRhoA != NoValue && r.Weight > 0.0 && r.ObservedRhoA > 0.0 &&
         std::isfinite(r.ObservedRhoA);
}

// Neighbouring layers differ as little as the data allow: L[i][i] the neighbour count,
// -1 for each neighbour.
Matrix SmoothingOperator(int n) {
  // For n = 3 the rows are (1, -1, 0), (-1, 2, -1), (0, -1, 1). Rows sum to zero, so a uniform
  // model carries no penalty, and the quadratic form is the sum of squared differences between
  // neighbours.
  Matrix L(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j : {i - 1, i + 1})
      if (j >= 0 && j < n) {
        L[i][j] = -1.0;
        L[i][i] += 1.0;
      }
  return L;
}

// The resistivities of model variables m, each held inside the limits.
arofdoubleM Resistivities(const std::vector<double>& m, const Sounding1DSettings& s) {
  // The inner clamp keeps exp from overflowing when a weakly damped step runs far off; the outer
  // limits then apply to the resistivity itself.
  arofdoubleM rho(static_cast<int>(m.size()));
  for (int i = 0; i < rho.Length(); ++i)
    rho[i] = std::max(s.minres0, std::min(s.maxres0, std::exp(std::clamp(m[i], -50.0, 50.0))));
  return rho;
}

std::vector<double> Logs(const arofdoubleM& rho) {
  // Needs positive resistivities. Working in logarithms keeps the layers positive after any step
  // and makes a change from 10 to 20 count as much as one from 100 to 200.
  std::vector<double> m(rho.Length());
  for (int i = 0; i < rho.Length(); ++i) m[i] = std::log(rho[i]);
  return m;
}

// Every component the robust mean of the model's ln rho.
std::vector<double> Reference(const std::vector<double>& m) {
  arofdoubleM values(static_cast<int>(m.size()));
  for (int i = 0; i < values.Length(); ++i) values[i] = m[i];
  return std::vector<double>(m.size(), TrimmedMeanValid(values));
}

double Residual(const VesRecord& r) {
  // Positive when the model's response is too low: 110 observed against 100 calculated gives ln
  // 1.1, about 0.095. The floor keeps the logarithm finite for a response of zero or below.
  return std::log(r.ObservedRhoA) - std::log(std::max(r.CalculatedRhoA, 1e-30));
}

}  // namespace

int SoundingCount(int electrodes) {
  // In the default rounding mode halves go to the even number: 5 electrodes give 2 soundings, 7
  // give 4.
  return static_cast<int>(std::nearbyint(electrodes / 2.0));
}

// Damped, reweighted least squares on ln rho. rho is the start model on entry and the result on
// return; the early returns leave it untouched. h needs at least one thickness fewer than there
// are layers.
void Invert1DSounding(vesdata& records, arofdoubleM& rho, const arofdoubleM& h,
                      const Sounding1DSettings& s) {
  const int n = rho.Length();
  if (n == 0 || h.Length() < n - 1) return;
  for (double r : rho)
    if (!(r > 0.0) || !std::isfinite(r)) return;
  std::vector<int> valid;
  for (int k = 0; k < records.Length(); ++k)
    if (Valid(records[k])) valid.push_back(k);
  if (valid.empty()) return;
  const int K = static_cast<int>(valid.size());
  std::vector<double> inputWeight(K), weight(K);
  for (int v = 0; v < K; ++v) inputWeight[v] = weight[v] = records[valid[v]].Weight;

  const Matrix L = SmoothingOperator(n);
  auto roughness = [&](const std::vector<double>& m, const std::vector<double>& ref) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) sum += (m[i] - ref[i]) * L[i][j] * (m[j] - ref[j]);
    return std::fabs(sum);
  };
  // The records hold the response of m.
  auto objective = [&](const std::vector<double>& m) {
    double misfit = 0.0;
    for (int v = 0; v < K; ++v) {
      const double r = Residual(records[valid[v]]);
      misfit += weight[v] * weight[v] * r * r;
    }
    // A single reading would divide by zero here, so its misfit is left as it is.
    if (K > 1) misfit /= K - 1;
    return misfit + s.DampingFac * roughness(m, Reference(m)) / n;
  };

  arofdoubleM model = Resistivities(Logs(rho), s);
  VesForward(model, h, records);
  double best = objective(Logs(model));
  // Starts as the limited start model, which is therefore handed back if no trial lowers the
  // objective.
  arofdoubleM bestModel = model.Clone();
  double low = 0.0, high = 0.0;
  for (int iteration = 1; iteration <= kIterations; ++iteration) {
    const std::vector<double> m = Logs(model), ref = Reference(m);
    const VesDerivatives d = VesJacobian(model, h, records);
    // d ln rho_a / d ln rho over the valid readings.
    Matrix J(n, std::vector<double>(K));
    for (int i = 0; i < n; ++i)
      for (int v = 0; v < K; ++v) {
        const VesRecord& r = records[valid[v]];
        // Chain rule from plain to logarithmic derivatives. A derivative of 0.2 with a layer of
        // 100 and a response of 80 gives 0.2 * 100 / 80 = 0.25.
        J[i][v] = d.byResistivity[i][valid[v]] * model[i] / std::max(r.CalculatedRhoA, 1e-30);
      }
    Matrix N(n, std::vector<double>(n, 0.0));
    std::vector<double> g(n, 0.0), hTerm(n, 0.0);
    for (int v = 0; v < K; ++v) {
      const double w2 = weight[v] * weight[v], r = Residual(records[valid[v]]);
      for (int i = 0; i < n; ++i) {
        // g and N are the weighted gradient and normal matrix of the data part. The residuals must
        // still be those of model, which holds because the last forward run was made for it.
        g[i] += J[i][v] * w2 * r;
        for (int j = 0; j < n; ++j) N[i][j] += J[i][v] * w2 * J[j][v];
      }
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) hTerm[i] += s.DampingFac * L[i][j] * (m[j] - ref[j]);

    if (iteration == 1) {
      double dMax = N[0][0], dMin = N[0][0];
      for (int i = 1; i < n; ++i) {
        dMax = std::max(dMax, N[i][i]);
        if (N[i][i] > 0.0 && N[i][i] < dMin) dMin = N[i][i];
      }
      // A first layer the data do not see has no positive diagonal to start from.
      if (!(dMin > 0.0)) {
        dMin = 0.0;
        for (int i = 0; i < n; ++i)
          if (N[i][i] > 0.0 && (dMin == 0.0 || N[i][i] < dMin)) dMin = N[i][i];
      }
      if (!(dMax > 0.0)) dMax = 1.0;
      if (!(dMin > 0.0)) dMin = dMax;
      // The first search spans the scale of the data matrix: diagonals from 0.2 to 4 give dampings
      // from 0.02 to 40. Both ends are positive after the fallbacks above, as the logarithms below
      // require.
      low = 0.1 * dMin;
      high = 10.0 * dMax;
    }

    auto trial = [&](double lambda) {
      ararofdoubleM a = MakeMatrix<arofdoubleM>(n, n);
      arofdoubleM b(n);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) a[i][j] = N[i][j] + lambda * L[i][j];
        b[i] = g[i] - lambda * hTerm[i];
      }
      const arofdoubleM step = SolveSvd(a, b, 1e-12);
      std::vector<double> next(m);
      for (int i = 0; i < n && i < step.Length(); ++i) next[i] += step[i];
      arofdoubleM trialModel = Resistivities(next, s);
      // Replaces the calculated values in the records, so objective has to be called for this
      // model before the next trial runs.
      VesForward(trialModel, h, records);
      return trialModel;
    };
    // Trials are evenly spaced in ln lambda. From 0.02 to 40 each is about 3.55 times the one
    // before. On a tie the smaller damping stays the winner.
    const double tLow = std::log(low), tHigh = std::log(high);
    int winner = 0;
    double winnerObjective = 0.0;
    for (int j = 0; j < kDampingTrials; ++j) {
      const arofdoubleM trialModel =
          trial(std::exp(tLow + (tHigh - tLow) * j / (kDampingTrials - 1)));
      const double phi = objective(Logs(trialModel));
      if (j == 0 || std::log(phi) < std::log(winnerObjective)) {
        winner = j;
        winnerObjective = phi;
      }
    }
    const double lambda = std::exp(tLow + (tHigh - tLow) * winner / (kDampingTrials - 1));
    // The records hold the response of the last trial, not the winner's. Running the winner again
    // brings them back in line with model for the reweighting and the next Jacobian.
    model = trial(lambda);
    // Later searches are narrower, from a tenth to five times the damping just chosen.
    low = 0.1 * lambda;
    high = 5.0 * lambda;
    // The iteration goes on from the winner even when it is no improvement; the best model so far
    // is kept apart.
    if (winnerObjective < best) {
      best = winnerObjective;
      bestModel = model.Clone();
    }

    if (iteration >= kReweightFrom) {
      std::vector<double> a(K);
      double S = 0.0, T = 0.0;
      for (int v = 0; v < K; ++v) {
        a[v] = std::fabs(Residual(records[valid[v]]));
        S += std::sqrt(inputWeight[v]) * a[v];
        T += std::pow(inputWeight[v], 0.25) * std::sqrt(a[v]);
      }
      // Lowers the weight of readings that fit badly, starting from the input weight each time so
      // that reductions do not build up. With nine residuals of 0.01, one of 1 and unit weights, S
      // / T = 1.09 / 1.9 = 0.57: the outlier drops to 0.57 and the others stay capped at 1.
      for (int v = 0; v < K; ++v)
        weight[v] = a[v] != 0.0 && T > 0.0
                        ? std::min(inputWeight[v], std::sqrt(inputWeight[v]) / a[v] * S / T)
                        : inputWeight[v];
    }
  }
  rho = Resistivities(Logs(bestModel), s);
  // The sounding's curves show the model handed back, not the last one tried.
  VesForward(rho, h, records);
}

void InterpolateSoundings(const arofdoubleM& positions, const ararofdoubleM& models,
                          ModelSectionData& section) {
  if (positions.IsEmpty() || models.Length() < positions.Length() || section.ValueLayers.IsEmpty())
    return;
  // A column's centre needs the node on either side, hence one column fewer than there are nodes.
  const int columns = std::min(
      {section.LastColumn + 1, section.ValueLayers[0].Length(), section.XNodes.Length() - 1});
  const ararofdoubleM& grid = section.ValueLayers[0];
  const int last = positions.High();
  for (int i = 0; i < columns; ++i) {
    const double f = (section.XNodes[i] + section.XNodes[i + 1]) / 2;
    // The two searches assume ascending positions. With soundings at 0, 10 and 20, a centre at 12
    // gets left = 1 and right = 2; beyond either end both indices settle on that end's sounding.
    int left = 0;
    while (left + 1 <= last && positions[left + 1] < f) ++left;
    int right = last;
    while (right - 1 >= 0 && positions[right - 1] > f) --right;
    // Starting from the existing column keeps the cells below the last row that both soundings
    // cover.
    arofdoubleM column = grid[i].Clone();
    const int rows = std::min({column.Length(), models[left].Length(), models[right].Length()});
    for (int k = 0; k < rows; ++k)
      column[k] =
          LinInterp(f, positions[left], positions[right], models[left][k], models[right][k]);
    section.ValueLayers[0][i] = column;
  }
}

bool Find1dapproxprof(const MainState& st, ModelSectionData& section, std::string& message) {
  const elecarray& electrodes = st.data.Electrodes;
  const int a = SoundingCount(electrodes.Length());
  // At least two positions are needed, since their spacing divides by a - 1.
  if (a < 2) {
    message = "The line has too few electrodes for 1D soundings along it.";
    return false;
  }
  const int columns = section.LastColumn + 1, rows = section.LastRow + 1;
  if (columns < 1 || rows < 1 || section.ValueLayers.IsEmpty() ||
      section.ValueLayers[0].Length() < columns || section.ZNodes.Length() < rows + 1 ||
      section.XNodes.Length() < columns + 1) {
    message = "There is no model grid for the 1D soundings.";
    return false;
  }
  const ararofdoubleM& grid = section.ValueLayers[0];
  // All columns are checked before any inversion starts, so a grid that does not fit is refused
  // with the section unchanged.
  for (int c = 0; c < columns; ++c)
    if (grid[c].Length() < rows) {
      message = "There is no model grid for the 1D soundings.";
      return false;
    }
  const double x0 = electrodes[0].x, length = electrodes[electrodes.High()].x - x0;
  // For 21 electrodes 5 m apart the length is 100 and a is 10, so the window is 20: a sounding
  // takes readings up to 10 m to either side. Positions lie 11.1 m apart, so a reading can serve
  // two soundings.
  const double window = 2.0 * length / a;

  auto distance = [&](int from, int to, double yFrom, double yTo) {
    if (from < 0 || to < 0 || from >= electrodes.Length() || to >= electrodes.Length())
      return kMissingDistance;
    const elecrec& e = electrodes[from];
    const elecrec& f = electrodes[to];
    return std::sqrt((e.x - f.x) * (e.x - f.x) + (e.zModel - f.zModel) * (e.zModel - f.zModel) +
                     (yFrom - yTo) * (yFrom - yTo));
  };
  auto yAt = [](const arofdoubleM& ys, int j) { return j < ys.Length() ? ys[j] : 0.0; };

  arofdoubleM start(rows), thicknesses(rows - 1);
  for (int k = 0; k < rows; ++k) {
    const double v = grid[0][k];
    // The grid's first column is the start model for all soundings, with 100 in place of unusable
    // values so that Invert1DSounding does not turn it down.
    start[k] = v > 0.0 && std::isfinite(v) ? v : 100.0;
  }
  for (int k = 0; k + 1 < rows; ++k) thicknesses[k] = section.ZNodes[k + 1] - section.ZNodes[k];
  const Sounding1DSettings settings{st.startModel.minres0, st.startModel.maxres0,
                                    st.inversion.DampingFac};

  arofdoubleM positions;
  ararofdoubleM models;
  for (int c = 0; c < a; ++c) {
    const double g = x0 + c * length / (a - 1);
    vesdata records;
    for (const source& s : st.data.Sources)
      for (int j = 0; j < s.receivers.Length(); ++j) {
        const grpar& r = s.receivers[j];
        if (!r.activeRes || r.pseudoX < g - window / 2 || r.pseudoX > g + window / 2) continue;
        const int m = j < s.mIndex.Length() ? s.mIndex[j] : NoElectrode;
        const int nn = j < s.nIndex.Length() ? s.nIndex[j] : NoElectrode;
        // M is required, while a missing N or B is allowed and handled as a distant electrode.
        if (m < 0) continue;
        VesRecord rec;
        const double yM = yAt(s.mY, j), yN = yAt(s.nY, j);
        rec.AM = distance(s.aIndex, m, s.aY, yM);
        rec.AN = nn < 0 ? kMissingDistance : distance(s.aIndex, nn, s.aY, yN);
        rec.BM = s.bIndex < 0 ? kMissingDistance : distance(s.bIndex, m, s.bY, yM);
        rec.BN = s.bIndex < 0 || nn < 0 ? kMissingDistance : distance(s.bIndex, nn, s.bY, yN);
        const double denominator = 1 / rec.AM - 1 / rec.AN - 1 / rec.BM + 1 / rec.BN;
        // A reading with an infinite factor or without a positive value says nothing
        // about the layers.
        if (!(rec.AM > 0) || denominator == 0.0 || !std::isfinite(denominator)) continue;
        rec.GeomFactor = 2 * std::numbers::pi / denominator;
        rec.ObservedRhoA = j < s.appObs.Length() ? s.appObs[j] : NoValue;
        rec.Weight = j < s.weight.Length() ? s.weight[j] : 0.0;
        // A reading marked NoValue passes and stays in the list; Invert1DSounding leaves it out of
        // the fit.
        if (rec.ObservedRhoA != NoValue && !(rec.ObservedRhoA > 0.0)) continue;
        records.Append(rec);
      }
    // A position with four records or fewer gets no sounding, and the columns around it are
    // interpolated from its neighbours.
    if (records.Length() <= 4) continue;
    PrepareVesFilters(records);
    arofdoubleM rho = start.Clone();
    Invert1DSounding(records, rho, thicknesses, settings);
    // Both lists grow together, so an index means the same sounding in each.
    positions.Append(g);
    models.Append(rho);
  }
  if (positions.IsEmpty()) {
    message =
        "No sounding position along the line holds more than four readings: the model "
        "was not changed.";
    return false;
  }

  // The section is first written here, so the failure returns above leave it as it was.
  InterpolateSoundings(positions, models, section);
  return true;
}

}  // namespace qv
