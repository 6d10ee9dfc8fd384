/*
 * Runs a whole time-domain inversion, from the prepared task to the result file. Preparation ends
 * with a forward run, so the first iteration starts with calculated data that belong to its model.
 * An iteration computes sensitivities, residual and gradients, solves for a step and writes the
 * result before it tests the end rules. Stop requests are polled between the stages, and once the
 * update has begun they also bring back the model and data the iteration started from.
 * DataOffsets, DataScales and DataWeights share one row order, which the functions filling them
 * must walk alike.
 */
#include "engines64/td_driver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/stop_rules.h"
#include "engine/worker_pool.h"
#include "engines64/engine_host.h"
#include "engines64/td_constraints.h"
#include "engines64/td_forward.h"
#include "engines64/td_host.h"
#include "engines64/td_mesh.h"
#include "engines64/td_model_update.h"
#include "engines64/td_resp_writer.h"
#include "engines64/td_sensitivity.h"
#include "engines64/td_transforms.h"
#include "numeric/relative_misfit.h"
#include "numeric/robust_weights.h"

namespace qv::engine64::td {

namespace {

// Weight of all windows of a receiver together, relative to its DC value. With weight 1 and 10
// windows each window gets 0.2, so that their number does not decide how much the DC value counts.
constexpr double kTwoWindowsShare = 2.0;

// FitMisfit is renewed only near the end of an iteration, so until then the text shows the figure
// of the iteration before.
std::string IterText(const StateTD& st) {
  return std::to_string(st.IterationNumber) + " " + MisfitFigure(st.FitMisfit);
}

void WriteResult(StateTD& st) {
  std::string error;
  if (!WriteRespFileTD(st, st.EngineFolder + kResultFileName, &error))
    throw std::runtime_error("the result file cannot be written: " + error);
  // Announced only after the file has been written; a failed write ends the run with an exception
  // instead.
  if (st.Out) PrintModelDataUpdate(*st.Out);
}

// Every cell group's positions get one value per inverted kind: the geometric mean for
// resistivity and time constant, the arithmetic mean for chargeability and exponent.
void AverageCellGroups(StateTD& st) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (!st.InvertKind[kind]) continue;
    ararofdoubleM& grid = KindGridTD(st, kind);
    // The geometric mean goes through logarithms and needs positive values: 10 and 1000 become
    // 100, where the arithmetic mean would be 505.
    const bool geometric = kind == KindRho || kind == KindTau;
    for (const Points& group : st.ParamGroups) {
      if (group.Length() < 2) continue;
      double sum = 0;
      for (const IntPoint& at : group)
        sum += geometric ? std::log(grid[at.x][at.y]) : grid[at.x][at.y];
      double mean = sum / group.Length();
      if (geometric) mean = std::exp(mean);
      for (const IntPoint& at : group) grid[at.x][at.y] = mean;
    }
  }
}

}  // namespace

void SetDataTransformTD(StateTD& st) {
  st.DataOffsets = arofdoubleM(st.DataRowCount);
  st.DataScales = arofdoubleM(st.DataRowCount);
  const bool fd = FrequencyDomainTD(st);
  // Counts the data rows receiver by receiver, the DC value first and then the windows that have a
  // row. SetDataWeightsTD counts in the same way, so a change of order must be made in both.
  int a = -1;
  for (const Source& s : st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) {
      if (st.UseDCData) {
        ++a;
        st.DataOffsets[a] = 1e-12;
        st.DataScales[a] = 1;
      }
      if (!st.UseIPData) continue;
      for (int j = 0; j < s.DataRow[q].Length(); ++j) {
        if (s.DataRow[q][j] < 0) continue;
        ++a;
        const int kind = fd ? st.ChannelList[j].Kind : 0;
        if (fd && kind == 4) {
          st.DataOffsets[a] = 1e-7;
          st.DataScales[a] = 1;
        } else if (fd && kind == 5) {
          st.DataOffsets[a] = st.IPDataOffset;
          st.DataScales[a] = -1;
        } else {
          st.DataOffsets[a] = st.IPDataOffset;
          const double dc = s.ObsDC[q];
          // A receiver without a usable DC value keeps the plain scale (its rows weigh 0
          // when the value is missing; a zero value would divide by zero).
          const double scale = dc != kNoValue ? 0.01 * std::fabs(dc) : 0;
          // With NormaliseByDC an observed DC value of -50 gives the scale 0.5, one percent of its
          // magnitude.
          st.DataScales[a] = st.NormaliseByDC && scale > 0 ? scale : 1;
        }
      }
    }
}

void SetDataWeightsTD(StateTD& st) {
  st.DataWeights = arofdoubleM(st.DataRowCount);
  const int windows = std::max(st.WindowTimes.Length(), 1);
  int a = -1;
  for (const Source& s : st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) {
      double w = s.Active[q] ? s.Weights[q] : 0;
      // A missing DC value takes the receiver's windows out as well, because their weight is
      // derived from w.
      if (s.ObsDC[q] == kNoValue) w = 0;
      if (st.UseDCData) st.DataWeights[++a] = w;
      if (!st.UseIPData) continue;
      // Without DC rows there is nothing to balance, and each window keeps the full weight.
      const double windowWeight = st.UseDCData ? w * kTwoWindowsShare / windows : w;
      for (int j = 0; j < s.DataRow[q].Length(); ++j)
        if (s.DataRow[q][j] >= 0) st.DataWeights[++a] = windowWeight;
    }
}

namespace {

// The calculated data of the model an interrupted iteration started from.
struct CalculatedData {
  DynArray<arofdoubleM> dc;
  DynArray<ararofdoubleM> windows;
  // Clones down to the innermost arrays, so that later writes to the sources do not reach the
  // stored data.
  void Take(const StateTD& st) {
    dc = DynArray<arofdoubleM>(st.SourceList.Length());
    windows = DynArray<ararofdoubleM>(st.SourceList.Length());
    for (int i = 0; i < st.SourceList.Length(); ++i) {
      dc[i] = st.SourceList[i].CalcDC.Clone();
      windows[i] = ararofdoubleM(st.SourceList[i].ReceiverCount());
      for (int q = 0; q < windows[i].Length(); ++q)
        windows[i][q] = st.SourceList[i].CalcWindows[q].Clone();
    }
  }
  // Relies on an earlier Take with the same source list, as the stored arrays are indexed by
  // source and receiver.
  void Restore(StateTD& st) const {
    for (int i = 0; i < st.SourceList.Length(); ++i) {
      st.SourceList[i].CalcDC = dc[i].Clone();
      for (int q = 0; q < windows[i].Length(); ++q)
        st.SourceList[i].CalcWindows[q] = windows[i][q].Clone();
    }
  }
};

ararofdoubleM CopyGrid(const ararofdoubleM& g) {
  ararofdoubleM c(g.Length());
  for (int i = 0; i < g.Length(); ++i) c[i] = g[i].Clone();
  return c;
}

// The smoothing-factor range of the first iteration from the weighted rows' norms.
void FirstSmoothingRange(const StateTD& st, double& lo, double& hi) {
  lo = 0;
  hi = 0;
  for (const arofsingleM& row : st.SensitivityMatrix) {
    double s = 0;
    for (float v : row) s += double(v) * v;
    // A row with weight 0 has norm 0 and must not set the lower end, whose logarithm is taken
    // later. The negated test drops NaN too, and lo == 0 can therefore mean that no row has
    // counted yet.
    if (!(s > 0) || !std::isfinite(s)) continue;
    if (lo == 0 || s < lo) lo = s;
    if (s > hi) hi = s;
  }
  if (hi == 0)
    throw std::runtime_error(
        "no sensitivity of the weighted data is above 0, so the smoothing factor has no range "
        "(are all readings switched off or without weight?)");
  // The norms are squared ones: extremes of 4 and 100 give a range of 0.04 to 1000.
  lo *= 0.01;
  hi *= 10;
}

void Iterate(StateTD& st) {
  double lo = 0, hi = 0;
  StallWatch stall;
  CalculatedData startData;
  for (;;) {
    // 1 - 2: the sensitivities of the current model.
    ++st.IterationNumber;
    StatusTD(st, "Iteration " + std::to_string(st.IterationNumber));
    if (StopCheckTD(st)) return;
    StatusTD(st, "Sensitivity matrix calculation Iter " + IterText(st));
    if (!CalcSensitivityTD(st) || StopCheckTD(st)) return;
    // Done in the first iteration only, since a later call would overwrite the robust weights set
    // further down.
    if (st.IterationNumber == 1) SetDataWeightsTD(st);
    if (StopCheckTD(st)) return;
    // 4 - 7: residual, constraints, gradient, reference and regulariser.
    FormResidualTD(st);
    // Refreshed from the grids first, because the constraint, reference and band steps below work
    // on this vector.
    st.ModelVector = TransformedGridsTD(st);
    if (st.UseConstraints) {
      CrossGradientValues(st, st.ConstraintValues, st.ModelVector);
      BuildConstraintJacobian(st, st.ModelVector);
      BuildConstraintNormal(st);
      ConstraintTransposeProduct(st, st.ConstraintValues, st.ConstraintGradient);
    }
    WeightRowsAndGradientTD(st);
    // Kind 0 uses the block medians of the current model; kind 2 leaves the vector PrepareRunTD
    // filled with the start model. IterationStartModel is reassigned only further down, so it
    // still holds its earlier value here.
    if (st.SmoothnessOn && st.ReferenceKind != 2)
      st.ReferenceVector = st.ReferenceKind != 0 ? st.IterationStartModel.Clone()
                                                 : BlockMediansTD(st, st.ModelVector);
    // Has to precede the band preconditioner, which is built from FlatnessFilter.
    if (st.InversionStyle == 4 && st.SmoothnessNorm) RebuildFocusingFilterTD(st);
    // The band preconditioner of the regulariser: once, or every iteration when the
    // focusing weights change it.
    if (st.Preconditioned && (st.InversionStyle == 4 || st.IterationNumber == 1))
      BuildBandPreconditionerTD(st, st.ModelVector);
    if (st.SmoothnessOn) ModelGradientTD(st);
    // Needs the rows already weighted by WeightRowsAndGradientTD. It runs with a fixed smoothing
    // factor too, so data without any usable sensitivity end the run in that case as well.
    if (st.IterationNumber == 1) FirstSmoothingRange(st, lo, hi);
    // 8 - 11: the update.
    for (int kind = 0; kind < kKindCount; ++kind)
      if (st.InvertKind[kind]) st.SavedGrids[kind] = CopyGrid(KindGridTD(st, kind));
    startData.Take(st);
    // Up to this point a stop can simply return, as the grids have not been updated yet. From here
    // on the solve may have changed them, and grids and calculated data must go back together to
    // stay consistent.
    auto interrupted = [&] {
      for (int kind = 0; kind < kKindCount; ++kind)
        if (st.InvertKind[kind]) KindGridTD(st, kind) = CopyGrid(st.SavedGrids[kind]);
      startData.Restore(st);
    };
    StatusTD(st, "Smoothing factor optimize Iter " + IterText(st));
    st.SavedModel = st.ModelVector.Clone();
    // Takes the slope of the constraint term off the gradient, which draws the step towards
    // smaller cross-gradient values. It must happen before the solve reads Gradient.
    if (st.UseConstraints)
      for (int k = 0; k < st.UnknownCount; ++k)
        st.Gradient[k] -= static_cast<float>(st.ConstraintWeight * st.ConstraintGradient[k]);
    st.ModelStep = arofsingleM(st.UnknownCount);
    st.IterationStartModel = st.ModelVector.Clone();
    double misfit = 0;
    if (st.OptimizeSmoothing) {
      const int points = st.IterationNumber == 1 ? 12 : st.IterationNumber == 2 ? 8 : 6;
      double chosen = 0;
      misfit = OptimizeSmoothingTD(st, std::log(lo), std::log(hi), points, chosen);
      if (StopCheckTD(st)) return interrupted();
      const double f = std::exp(chosen);
      // Sets the search range of the next iteration around the chosen factor. For f = 0.1 the
      // first iteration leaves 1e-5 to 10, the second 1e-4 to 1 and later ones 0.001 to 1; the
      // narrower range goes with fewer search points.
      const double d = st.IterationNumber == 1 ? 1e-4 : st.IterationNumber == 2 ? 0.001 : 0.01;
      const double c = st.IterationNumber == 1 ? 100 : 10;
      lo = f * d;
      hi = f * c;
    } else {
      misfit = SolveFixedSmoothingTD(st, std::log(st.SmoothingFactor));
      if (StopCheckTD(st)) return interrupted();
    }
    // 12 - 13: step length and robust weights.
    if (st.Out) PrintStep(*st.Out);
    if (st.StepSearch) {
      StatusTD(st, "Length-step calculation Iter " + IterText(st));
      misfit = SearchStepLengthTD(st, misfit, 0.5, 1.25);
    }
    if (StopCheckTD(st)) return interrupted();
    if (st.Out) PrintStep(*st.Out);
    if (st.IterationNumber >= 2 && st.RobustWeights) {
      // The residual formed at the start of the iteration belongs to the old model, so it is
      // formed again after the update. The new weights take effect in the next iteration.
      FormResidualTD(st);
      arofdoubleM r(st.DataRowCount);
      for (int a = 0; a < r.Length(); ++a) r[a] = std::fabs(st.Residual[a]);
      RobustDataReweight(st.DataWeights, r);
    }
    if (StopCheckTD(st)) return interrupted();
    // 14 - 16: the iteration's result and the end rules.
    if (!std::isfinite(misfit))
      throw std::runtime_error("the objective of iteration " + std::to_string(st.IterationNumber) +
                               " is not a finite number");
    // Kept for the stall test, which compares the objectives of successive iterations and not the
    // percentages in FitMisfit.
    const double before = st.CurrentRMS;
    st.CurrentRMS = misfit;
    // The figure shown and the one the target measures is the data misfit in percent, as
    // the program shows its own run's and sets the target, not the objective.
    st.FitMisfit = FitMisfitTD(st);
    StatusTD(st, "Done... Iter " + IterText(st));
    WriteResult(st);
    if (!st.OptimizeSmoothing)
      st.SmoothingFactor = NextSmoothingFactorTD(st.SmoothingFactor, st.SmoothingDecrease);
    if (st.UseMinRMS && st.FitMisfit < st.MinRMS) return;
    if (st.UseIterationLimit) {
      if (st.IterationNumber >= st.IterationLimit) return;
      // With a limit set, neither the stall test nor kIterationCap applies; the run goes on until
      // the limit or the target misfit is reached.
      continue;
    }
    // Without an iteration limit the run ends when its RMS no longer falls.
    if (stall.Stalled(before, st.CurrentRMS)) {
      StatusTD(st, StalledNote(st.IterationNumber));
      return;
    }
    if (st.IterationNumber >= kIterationCap) {
      StatusTD(st, CapNote());
      return;
    }
  }
}

}  // namespace

double NextSmoothingFactorTD(double factor, double decrease) {
  // The floor keeps the factor above zero, whose logarithm the next solve could not use: 1e-7 with
  // a decrease of 2 would give 5e-8 and stays at 1e-7. A decrease of 0 is not caught here.
  const double next = factor / decrease;
  return next > 1e-7 ? next : 1e-7;
}

bool StopCheckTD(StateTD& st) {
  std::error_code ec;
  // The error code form does not throw: a file system error reads as no stop request. StopFlag is
  // set afresh on each call and does not remember an earlier request.
  st.StopFlag = std::filesystem::exists(st.EngineFolder + kStopFileName, ec);
  return st.StopFlag;
}

void StatusTD(const StateTD& st, const std::string& text) {
  if (st.Out) PrintStatus(*st.Out, text);
}

bool PrepareRunTD(StateTD& st) {
  PrepareInversionGridTD(st);
  BuildMeshTD(st);
  // Set before BuildProductFilterTD runs, which does nothing while this is false.
  st.SmoothnessOn = st.InversionStyle != 2 && st.InversionStyle != 3;
  // The task carries the first constrained row in its constraint option.
  st.ConstraintTopRow = st.ConstraintOption;
  BuildParamElementsTD(st);
  // Must come before the data rows are laid out, because UseDCData decides whether a receiver has
  // a DC row.
  if (FrequencyDomainTD(st)) st.UseDCData = false;
  st.CurrentRMS = st.FitMisfit = kNoValue;
  st.StopFlag = false;
  AllocateForwardArraysTD(st);
  if (st.DataRowCount == 0 || st.ParamCount == 0) {
    // Nothing to fit: the model stays, with its own calculated data.
    ForwardModelTD(st, true, st.Pool);
    return false;
  }
  if (st.SavedFilter.Length() != st.ParamCount)
    throw std::runtime_error("the flatness filter has " + std::to_string(st.SavedFilter.Length()) +
                             " rows for " + std::to_string(st.ParamCount) + " inversion cells");
  BuildKindBlocksTD(st);
  // Comes before the model vector and the forward run, so that both start from a model with one
  // value per group.
  AverageCellGroups(st);
  SetParamLimitsTD(st);
  // SavedFilter remains the source for later rebuilds; the product form goes into FlatnessFilter
  // alone.
  st.FlatnessFilter = st.SavedFilter;
  if (st.SmoothnessNorm) BuildProductFilterTD(st);
  st.ModelVector = TransformedGridsTD(st);
  st.IterationStartModel = st.ModelVector.Clone();
  st.ReferenceVector = st.ModelVector.Clone();
  ForwardModelTD(st, true, st.Pool);
  st.IterationNumber = 0;
  SetDataTransformTD(st);
  if (st.UseConstraints) BuildConstraintNeighbours(st);
  // Without unknowns there is nothing to iterate, and the caller goes straight to writing the
  // result.
  return st.UnknownCount > 0;
}

int RunEngineInversionTD(StateTD& st, std::ostream& out) {
  WorkerPool pool(WorkerPool::DefaultThreadCount());
  st.Pool = &pool;
  st.Out = &out;
  if (PrepareRunTD(st)) Iterate(st);
  // Written once more after the loop, which covers runs without iterations and stopped ones whose
  // start model was brought back.
  WriteResult(st);
  // The pool is local to this function, so the state must not keep a pointer to it.
  st.Pool = nullptr;
  return ExitDone;
}

}  // namespace qv::engine64::td
