/*
 * Computes what a window for Cole-Cole models displays and adjusts: node values for its sections,
 * points for its data panes, and small tools on the model. The pane functions read the main
 * state's sources and share TDReceiverLevel, so a collected point can later be matched to its
 * receiver by exact comparison. The tools work on a ResForwardInversTD object: TDCalcToMeasured
 * overwrites observations with the calculated response, while OptimizeTDParam alternates forward
 * runs with updates of one parameter grid and compares responses through TDFitVector. Missing
 * values travel as the NoValue mark.
 */
#include "tdip/td_window_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "numeric/array_helpers.h"
#include "numeric/linear_algebra.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The absolute difference lets a node list run downwards as well as upwards.
double CellSize(const arofdoubleM& nodes, int i) {
  if (i < 0 || i + 1 >= nodes.Length()) return 1.0;
  return std::fabs(nodes[i + 1] - nodes[i]);
}

// The sign of arrayKind plays no part here, and a kind beyond the end of the list counts as shown.
bool ArrayKindShown(const MainState& state, const grpar& g) {
  const int kind = std::abs(g.arrayKind);
  return kind >= static_cast<int>(state.view.ShownArrayDirections.size()) ||
         state.view.ShownArrayDirections[kind];
}

// The value a pane shows for receiver j of record i; NoValue for none.
double PaneValue(const MainState& state, const ResForwardInversTD& td, bool observed,
                 TDPaneView view, int channel, int i, int j) {
  const grpar& g = state.data.Sources[i].receivers[j];
  auto at = [](const arofdoubleM& a, int k) { return k >= 0 && k < a.Length() ? a[k] : NoValue; };
  // The apparent parameters exist for observed data; a calculated pane ignores the view and shows
  // the channel. The enum value is the index into ApparentParams, so renumbering TDPaneView
  // changes what is read.
  if (observed && view != TDPaneView::Channel) {
    if (i >= td.Data.Length() || j >= td.Data[i].Receivers.Length()) return NoValue;
    return at(td.Data[i].Receivers[j].ApparentParams, static_cast<int>(view));
  }
  if (observed) return at(g.channels, channel);
  // With measured data loaded, a calculated value is shown just where the observed channel has
  // one, so both panes cover the same receivers.
  if (state.flags.HasData && at(g.channels, channel) == NoValue) return NoValue;
  return at(g.channelsCalc, channel);
}

void FillGrid(ararofdoubleM& grid, double v) {
  for (arofdoubleM& column : grid)
    for (double& x : column) x = v;
}

void ScaleGrid(ararofdoubleM& grid, double f) {
  for (arofdoubleM& column : grid)
    for (double& x : column) x *= f;
}

// Stands for the whole grid where the grid is homogeneous; NoValue tells the caller that there is
// no model.
double FirstCell(const ararofdoubleM& grid) {
  return grid.IsEmpty() || grid[0].IsEmpty() ? NoValue : grid[0][0];
}

}  // namespace

ararofdoubleM TDNodeGrid(const ararofdoubleM& cells, const arofdoubleM& xNodes,
                         const arofdoubleM& zNodes, bool logarithmic) {
  const int columns = cells.Length();
  const int rows = columns > 0 ? cells[0].Length() : 0;
  if (columns == 0 || rows == 0) return {};
  ararofdoubleM nodes = MakeMatrix<arofdoubleM>(columns + 1, rows + 1);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) {
      double sum = 0.0, weights = 0.0;
      // Node i lies between cells i - 1 and i, so an edge node has two cells and a corner node
      // one. Widths 1 and 3 with values 10 and 30 in a single row give (10 + 90) / 4 = 25 at the
      // node between them.
      for (int c = i - 1; c <= i; ++c)
        for (int r = j - 1; r <= j; ++r) {
          // The row limit is taken from the column itself, because the grid size comes from column
          // 0 and another column may be shorter.
          if (c < 0 || c >= columns || r < 0 || r >= cells[c].Length()) continue;
          const double v = cells[c][r];
          if (!std::isfinite(v) || (logarithmic && v <= 0.0)) continue;
          const double w = CellSize(xNodes, c) * CellSize(zNodes, r);
          sum += w * (logarithmic ? std::log(v) : v);
          weights += w;
        }
      // A node without a usable cell becomes 0; the logarithmic branch below tests the weights
      // again because exp(0) would turn it into 1.
      const double mean = weights > 0.0 ? sum / weights : 0.0;
      nodes[i][j] = logarithmic ? (weights > 0.0 ? std::exp(mean) : 0.0) : mean;
    }
  return nodes;
}

double TDReceiverLevel(const MainState& state, const grpar& g) {
  const arofdoubleM& levels = state.lists.SpacingLevels;
  return g.spacingLevel >= 0 && g.spacingLevel < levels.Length() ? levels[g.spacingLevel]
                                                                 : g.spacing;
}

std::pair<double, double> SharedPaneRange(double observedMin, double observedMax,
                                          const std::vector<TDPanePoint>& calculated,
                                          bool logarithmic) {
  double lo = observedMin, hi = observedMax;
  for (const TDPanePoint& p : calculated) {
    // Written as a negated comparison so that NaN is skipped along with zero and negative values.
    // An observed range 2 .. 8 with calculated values 0 and 9 becomes 2 .. 9 here, and 0 .. 9 on a
    // linear scale.
    if (logarithmic && !(p.value > 0.0)) continue;
    lo = std::min(lo, p.value);
    hi = std::max(hi, p.value);
  }
  return {lo, hi};
}

std::vector<TDPanePoint> CollectTDPanePoints(const MainState& state, const ResForwardInversTD& td,
                                             bool observed, TDPaneView view, int channel) {
  std::vector<TDPanePoint> points;
  if (state.flags.BoreholeSurvey) return points;
  const int every = std::max(1, state.view.DisplayEveryN);
  // The points by squares of the merging distance, each square's points in order.
  std::map<std::pair<long long, long long>, std::vector<int>> squares;
  auto key = [](double x, double z) {
    return std::pair<long long, long long>{static_cast<long long>(std::floor(x / 0.01)),
                                           static_cast<long long>(std::floor(z / 0.01))};
  };
  int k = 0;
  for (int i = 0; i < state.data.Sources.Length(); ++i) {
    const source& s = state.data.Sources[i];
    for (int j = 0; j < s.receivers.Length(); ++j) {
      // Counted before any filter, so hiding an array kind does not shift which receivers are
      // passed over. With every = 3 the receivers counted 2, 5, 8 pass the test below.
      ++k;
      const grpar& g = s.receivers[j];
      if (!g.activeRes || (k + 1) % every != 0 || !ArrayKindShown(state, g)) continue;
      const double v = PaneValue(state, td, observed, view, channel, i, j);
      if (v == NoValue || !std::isfinite(v)) continue;
      const double x = g.pseudoX, z = TDReceiverLevel(state, g);
      if (!std::isfinite(x) || !std::isfinite(z)) continue;
      const auto [kx, kz] = key(x, z);
      int found = -1;
      // Two points within 0.01 can fall into neighbouring squares, such as 0.999 in square 99 and
      // 1.001 in square 100, so the eight squares around are searched too. The lowest index wins,
      // which gives the result of a plain search through the points in order.
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dz = -1; dz <= 1; ++dz) {
          const auto it = squares.find({kx + dx, kz + dz});
          if (it == squares.end()) continue;
          for (int p : it->second)
            if ((found < 0 || p < found) && std::fabs(points[p].x - x) <= 0.01 &&
                std::fabs(points[p].level - z) <= 0.01)
              found = p;
        }
      if (found >= 0) {
        // The point keeps the x and level of its first receiver, which FindTDReceiverAt can then
        // match exactly. The mean is taken pairwise: 1, 2 and 4 give 1.5 and then 2.75.
        points[found].value = (points[found].value + v) / 2.0;
        continue;
      }
      squares[{kx, kz}].push_back(static_cast<int>(points.size()));
      points.push_back({x, z, v});
    }
  }
  return points;
}

std::optional<std::pair<int, int>> FindTDReceiverAt(const MainState& state, double x, double level,
                                                    int selRecord, int selReceiver) {
  std::vector<std::pair<int, int>> order;
  int start = 0;
  const Asource& sources = state.data.Sources;
  for (int i = 0; i < sources.Length(); ++i)
    for (int j = 0; j < sources[i].receivers.Length(); ++j) {
      if (i == selRecord && j == selReceiver) {
        const grpar& g = sources[i].receivers[j];
        // The selection moves the start only if it lies at the clicked position; otherwise the
        // search begins at the first receiver.
        if (g.pseudoX == x && TDReceiverLevel(state, g) == level)
          start = static_cast<int>(order.size()) + 1;
      }
      order.push_back({i, j});
    }
  const int n = static_cast<int>(order.size());
  for (int step = 0; step < n; ++step) {
    // The modulo covers a start equal to n, when the last receiver is selected. The selected
    // receiver is tried last, so a lone receiver at the position is returned again.
    const auto [i, j] = order[(start + step) % n];
    const grpar& g = sources[i].receivers[j];
    if (g.pseudoX == x && TDReceiverLevel(state, g) == level) return order[(start + step) % n];
  }
  return std::nullopt;
}

// Copies per receiver into two places: ChannelObs and DCObs of the object take the raw values, the
// main data set takes percentages for time-domain data. Records or channels without a counterpart
// in the main data set update the object alone.
void TDCalcToMeasured(ResForwardInversTD& td, Asource& mainSources, bool resistivityActive) {
  const bool frequency = td.FrequencyDomainData();
  for (int i = 0; i < td.Data.Length(); ++i) {
    td::source& s = td.Data[i];
    source* main = i < mainSources.Length() ? &mainSources[i] : nullptr;
    for (int j = 0; j < s.ChannelCalc.Length(); ++j) {
      const double dc = j < s.DCCalc.Length() ? s.DCCalc[j] : NoValue;
      // The forward gives the decays in the sign of DCCalc (turned with it for unsigned
      // data), so that their ratio is the chargeability whatever the array geometry.
      grpar* g = main && j < main->receivers.Length() ? &main->receivers[j] : nullptr;
      for (int k = 0; k < s.ChannelCalc[j].Length(); ++k) {
        const double v = s.ChannelCalc[j][k];
        const int slot = frequency ? k : k + 1;
        if (g && slot < g->channels.Length()) {
          if (frequency)
            g->channels[slot] = v;
          else
            g->channels[slot] =
                v == NoValue || dc == 0.0 || dc == NoValue ? NoValue : v * 100.0 / dc;
        }
        if (j < s.ChannelObs.Length() && k < s.ChannelObs[j].Length()) s.ChannelObs[j][k] = v;
      }
      if (j < s.DCObs.Length()) s.DCObs[j] = dc;
      if (!main || !g) continue;
      // The resistivity values sit in the working slots or in the alternative ones, depending on
      // what the main window shows; the other pair stays untouched.
      arofdoubleM& res = resistivityActive ? main->resObs : main->resObsAlt;
      arofdoubleM& app = resistivityActive ? main->appObs : main->appObsAlt;
      if (j < res.Length()) res[j] = dc;
      if (j < app.Length()) app[j] = dc == NoValue ? NoValue : dc * g->geomFactor;
    }
  }
}

double TDMedianStartValue(const std::vector<double>& values, bool logarithmic) {
  arofdoubleM usable;
  for (double v : values) {
    if (v == NoValue || !std::isfinite(v) || (logarithmic && v <= 0.0)) continue;
    usable.Append(logarithmic ? std::log(v) : v);
  }
  if (usable.IsEmpty()) return NoValue;
  const double mean = TrimmedMeanValid(usable);
  // Tested before exp, which would turn the mark into an ordinary value.
  if (mean == NoValue) return NoValue;
  return logarithmic ? std::exp(mean) : mean;
}

arofdoubleM TDFitVector(const ResForwardInversTD& td, bool observed, double a) {
  const bool frequency = td.FrequencyDomainData();
  arofdoubleM d;
  for (const td::source& s : td.Data)
    for (int j = 0; j < s.ChannelObs.Length(); ++j)
      for (int k = 0; k < s.ChannelObs[j].Length(); ++k) {
        // The observed value alone decides whether an entry exists. A missing calculated value
        // appends 0 instead, so both vectors keep the same length and order and can be subtracted
        // entry by entry.
        if (s.ChannelObs[j][k] == NoValue) continue;
        const double v = observed ? s.ChannelObs[j][k]
                                  : (j < s.ChannelCalc.Length() && k < s.ChannelCalc[j].Length()
                                         ? s.ChannelCalc[j][k]
                                         : NoValue);
        if (frequency) {
          d.Append(v == NoValue ? 0.0 : v);
          continue;
        }
        // Observed and calculated decays are both divided by the observed DC value, so a
        // difference in the calculated DC value does not enter the fit.
        const double dc = j < s.DCObs.Length() ? s.DCObs[j] : NoValue;
        d.Append(v == NoValue || dc == NoValue || dc == 0.0 ? 0.0 : SignedLog10(v / dc, a));
      }
  return d;
}

TDOptimizeResult OptimizeTDParam(ResForwardInversTD& td, int p, double chargeScale,
                                 const std::function<bool(bool)>& forwardIn,
                                 const std::function<void(int)>& progress) {
  TDOptimizeResult result;
  result.ChargeScale = chargeScale;
  if (p < 1 || p > 3) {
    result.Message = "Only chargeability, time constant and exponent can be optimized.";
    return result;
  }
  const std::function<bool(bool)> forward =
      forwardIn ? forwardIn : [&td](bool prepare) { return td.CalcForward(prepare); };
  ararofdoubleM& grid = p == 1 ? td.ChargeGrid : p == 2 ? td.TauGrid : td.ExpGrid;
  const double first = FirstCell(grid);
  if (first == NoValue || !std::isfinite(first)) {
    result.Message = "There is no model to optimize.";
    return result;
  }
  if (p >= 2 && first <= 0.0) {
    result.Message = p == 2 ? "The time constant must be greater than 0 to be optimized."
                            : "The C-exponent must be greater than 0 to be optimized.";
    return result;
  }
  // Without a chargeability start value the grid may vary from cell to cell, so one common factor
  // is fitted and the pattern is kept.
  result.ScaleMode = p == 1 && td.StartValues[KindChargeability] == NoValue;
  double scale = chargeScale;
  int steps = 0;
  auto step = [&] {
    ++steps;
    if (progress) progress(static_cast<int>(std::lround(steps / 7.0 * 100.0)));
  };
  constexpr double kStep = 0.001;
  const double damping = p == 2 ? 0.01 : 0.001;
  arofdoubleM observed;
  double a = 1.0;
  for (int pass = 0; pass < 3; ++pass) {
    if (!forward(pass == 0)) {
      result.Message = "The forward calculation failed.";
      return result;
    }
    step();
    if (pass == 0) {
      if (!td.FrequencyDomainData()) {
        const std::int32_t kind = td.DataKind;
        td.DataKind = 1;
        // The coefficient is estimated once and kept for all passes, since vectors built with
        // different coefficients could not be compared. DataKind gets its old value back straight
        // after the estimate.
        a = td.EstimateDataLogCoeff() * 10.0;
        td.DataKind = kind;
        if (!(a > 0.0) || !std::isfinite(a)) a = 1.0;
      }
      observed = TDFitVector(td, true, a);
    }
    const arofdoubleM d = TDFitVector(td, false, a);
    const double v = FirstCell(grid);
    bool ok = true;
    if (result.ScaleMode) {
      // The perturbation is a relative one, so the derivative is taken with respect to the common
      // factor. It is undone before ok is tested, so a failed run does not leave it in the grid.
      ScaleGrid(grid, 1.0 + kStep);
      ok = forward(false);
      ScaleGrid(grid, 1.0 / (1.0 + kStep));
    } else {
      FillGrid(grid, v + kStep);
      ok = forward(p == 3);
      FillGrid(grid, v);
    }
    if (!ok) {
      result.Message = "The forward calculation failed.";
      return result;
    }
    step();
    const arofdoubleM perturbed = TDFitVector(td, false, a);
    const int n = std::min({d.Length(), perturbed.Length(), observed.Length()});
    double jj = 0.0, jr = 0.0;
    for (int i = 0; i < n; ++i) {
      double jac = (perturbed[i] - d[i]) / kStep;
      // Chain rule: the derivative by ln v is v times the derivative by v. The step dx is then a
      // change of the logarithm, which keeps the time constant and exponent positive.
      if (p >= 2) jac *= v;
      jj += jac * jac;
      jr += jac * (observed[i] - d[i]);
    }
    ararofdoubleM g = MakeMatrix<arofdoubleM>(1, 1);
    // The damping keeps the single equation solvable when the data do not react to the parameter;
    // jr is then 0 and the model stays as it is. Otherwise the step is close to jr / (jj +
    // damping).
    g[0][0] = jj + damping;
    const arofdoubleM x = SolveSvd(g, arofdoubleM{jr}, 1e-6);
    const double dx = x.IsEmpty() || !std::isfinite(x[0]) ? 0.0 : x[0];
    if (result.ScaleMode) {
      // The floor keeps the factor positive: dx = -3 gives 0.001 instead of -2. The factors of the
      // passes multiply up in scale.
      const double f = std::max(dx + 1.0, 0.001);
      scale *= f;
      ScaleGrid(grid, f);
    } else if (p == 1) {
      FillGrid(grid, std::clamp(v + dx, 0.0, 0.99));
    } else if (p == 2) {
      FillGrid(grid, std::clamp(std::exp(std::log(v) + dx), 0.0001, 10.0));
    } else {
      FillGrid(grid, std::clamp(std::exp(std::log(v) + dx), 0.001, 0.99));
    }
  }
  result.Done = true;
  result.ChargeScale = scale;
  result.StartValue = p == 1 ? FirstCell(grid) * 100.0 : FirstCell(grid);
  return result;
}

}  // namespace qv
