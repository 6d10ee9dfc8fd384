/*
 * Fits the model by repeated trial steps that all start from one saved copy of the grids. In each
 * iteration Invert prepares sensitivities, weights and gradient and saves the grids;
 * SolveForSmoothing turns the gradient into UpdateVector for one smoothing factor, and
 * LineStepObjective writes that step into the grids, runs the forward calculation and returns the
 * objective. The factor search, the halving and the length search share this path, so the step
 * they choose has to be the last one evaluated. StopRequest is checked between the stages, and a
 * trial cut short returns 1e19.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"
#include "platform/messages.h"
#include "platform/system_sound.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

// The regularised Gauss-Newton inversion of the full-waveform data: per iteration the
// sensitivities, the weighted residual and gradient, a smoothing factor (searched or
// decreasing), the bounded solve of the normal equations and an optional step-length
// refinement; the grids always hold the model of the last evaluated step.
namespace qv {

namespace {

TSSEVectorRef NewVector(int length) {
  auto v = std::make_shared<TSSEVector>(length);
  if (length > 0) v->Clear();
  return v;
}

}  // namespace

// Puts the inverted grids back to the model the iteration started from. Copies are written, so a
// trial can change the grids and leave SavedGrids usable for the next one.
void ResForwardInversTD::RestoreSavedGrids() {
  for (int k = 0; k < kColeColeKinds; ++k)
    if (InvertParam[k] && !SavedGrids[k].IsEmpty()) GridOfKind(k) = CopyDoubleMatrix(SavedGrids[k]);
}

void ResForwardInversTD::BuildGradient() {
  if (!GradientVector || GradientVector->Length() != ParamCount) {
    RightHandSide = NewVector(ParamCount);
    GradientVector = NewVector(ParamCount);
    WeightVector = NewVector(DataCount);
    DataWork = NewVector(DataCount);
  }
  for (int i = 0; i < DataCount; ++i)
    WeightVector->SetValue(i, static_cast<float>(i < DataWeights.Length() ? DataWeights[i] : 0.0));
  for (int k = 0; k < ParamCount && k < TDRowVectors.Length(); ++k) {
    // The rows are weighted in place, so a second call without a new sensitivity calculation would
    // apply the weights twice.
    TDRowVectors[k]->Mul(*WeightVector);
    GradientVector->SetValue(k, TDRowVectors[k]->Dot(*ResidualVector));
  }
}

// Evaluates the model reached by t times UpdateVector and leaves it in the grids. Each call
// restores the saved grids first, so steps do not add up: t = 0.5 after t = 1 gives half a step,
// not one and a half. A stop or a failed forward calculation returns 1e19, which loses against an
// ordinary objective.
double ResForwardInversTD::LineStepObjective(double lambda, double t) {
  (void)lambda;  // the objective weighs its smoothness term by DampingFactor
  if (StopRequest) return 1e19;
  RestoreSavedGrids();
  for (int k = 0; k < kColeColeKinds; ++k) {
    if (!InvertParam[k]) continue;
    ararofdoubleM& grid = GridOfKind(k);
    const int o = ParamOffsets[k];
    if (k == KindChargeability && TDSingleCharge) {
      if (o >= ParamCount || o >= UpdateVector.Length()) continue;
      const td::boundpair b = TDParamBounds[o];
      // One factor scales the whole grid, and the bounds limit that factor: an update of 0.5 with
      // t = 1 multiplies the values by 1.5 if the bounds allow it.
      const double q = std::min(std::max(t * UpdateVector[o] + 1.0, b.Lower), b.Upper);
      for (arofdoubleM& column : grid)
        for (double& v : column) v *= q;
      continue;
    }
    for (int i = 0; i < CellsPerParam && o + i < ParamCount && o + i < UpdateVector.Length(); ++i) {
      IntPoint c;
      if (!FirstCellOfParam(i, c) || c.x >= grid.Length() || c.y >= grid[c.x].Length()) continue;
      const td::boundpair b = TDParamBounds[o + i];
      // The step is added on the model scale, but clipped after converting back, so the bounds are
      // limits on the grid's own scale.
      double x = FromModelParam(k, ToModelParam(k, grid[c.x][c.y]) + t * UpdateVector[o + i]);
      x = std::min(std::max(x, b.Lower), b.Upper);
      for (const IntPoint cell : ParamCells[ParamGroup[i]])
        if (cell.x >= 0 && cell.x < grid.Length() && cell.y >= 0 && cell.y < grid[cell.x].Length())
          grid[cell.x][cell.y] = x;
    }
  }
  if (window_.InvertWater && WaterLevel != NoValue && InvertParam[KindResistivity]) {
    IntPoint c;
    if (FirstCellOfParam(0, c) && c.x < ResGrid.Length() && c.y < ResGrid[c.x].Length())
      WaterResistivity = ResGrid[c.x][c.y];
  }
  if (!CalcForward(false)) return 1e19;
  ModelToVector();
  if (ModelNorm != 0 && UseReference) {
    // The reference is replaced only while this objective is computed; putting the copy back
    // leaves the iteration's reference unchanged by the trial.
    const arofdoubleM saved = CopyDoubles(ReferenceModel);
    if (ReferenceKind == 0) ReferenceModel = MedianReference();
    if (ReferenceKind == 1) ReferenceModel = CopyDoubles(TDRefModelSaved);
    const double value = Objective(true);
    ReferenceModel = saved;
    return value;
  }
  return Objective(false);
}

// Tests a full step against the bounds without writing it to the grids, and rescales TDRowWeights
// of the parameters that pass one, so that SolveForSmoothing can solve again. The grids are
// restored first because an earlier trial may have moved them.
bool ResForwardInversTD::CheckUpdateBounds(const arofdoubleM& update) {
  if (StopRequest) return false;
  bool violated = false;
  RestoreSavedGrids();
  for (int k = 0; k < kColeColeKinds; ++k) {
    if (!InvertParam[k]) continue;
    const ararofdoubleM& grid = GridOfKind(k);
    const int o = ParamOffsets[k];
    if (k == KindChargeability && TDSingleCharge) {
      if (o < TDRowWeights.Length()) TDRowWeights[o] = 1.0;
      continue;
    }
    for (int i = 0; i < CellsPerParam && o + i < ParamCount && o + i < update.Length(); ++i) {
      IntPoint c;
      if (!FirstCellOfParam(i, c) || c.x >= grid.Length() || c.y >= grid[c.x].Length()) continue;
      const double x = FromModelParam(k, ToModelParam(k, grid[c.x][c.y]) + update[o + i]);
      const td::boundpair b = TDParamBounds[o + i];
      const double ref = o + i < TDRefModelSaved.Length() ? TDRefModelSaved[o + i] : 0.0;
      auto shrink = [&](double bound) {
        violated = true;
        const double over = std::max(std::fabs(ToModelParam(k, x) - ref), 1e-7);
        // The less of the step the bound allows, the smaller the weight: a step twice as long as
        // the distance from the reference to the bound keeps (0.5 * 2 + 1) / 3 = 2/3 of the old
        // weight, and a bound at the reference keeps 1/3.
        TDRowWeights[o + i] = (std::fabs(ToModelParam(k, bound) - ref) / over * 2.0 + 1.0) *
                              TDRowWeights[o + i] / 3.0;
      };
      if (x < b.Lower) shrink(b.Lower);
      if (x > b.Upper) shrink(b.Upper);
    }
  }
  return violated;
}

// Solves for the step of one smoothing factor, given as its logarithm, and evaluates it at full
// length. A completed call leaves UpdateVector, SmoothingFactor and the grids as this factor made
// them.
double ResForwardInversTD::SolveForSmoothing(double logFactor) {
  const double lambda = std::exp(logFactor);
  SmoothingFactor = lambda;
  if (!GradientVector || GradientVector->Length() != ParamCount) return 1e19;  // no gradient yet
  if (TDRowWeights.Length() != ParamCount) TDRowWeights = arofdoubleM(ParamCount);
  for (double& w : TDRowWeights) w = 1.0;
  if (RightHandSide) RightHandSide->Clear();
  TDPlainModelWeights = true;
  if (engine_.RobustSmoothness) {
    RobustModelWeights(ModelVector);
    TDPlainModelWeights = false;
  }
  LastSolveCount = 0;
  // The pull back to the reference is the smoothness term's gradient weighted by the
  // iteration's smoothing factor, as in the time-domain engine: the factor lambda of the
  // solve damps the step, and the model may grow rough where the data ask for it. With
  // the pull weighted by lambda / 2 the steps stayed near the reference, and the run
  // ended with decays a third off its data.
  arofdoubleM b(ParamCount, 0.0);
  for (int pass = 1;;) {
    // An earlier trial left its own model in ModelVector; the regularisation gradient has to be
    // taken at the model the iteration started from.
    ModelVector = CopyDoubles(TDRefModelSaved);
    RegGradient = RegularisationGradient(ModelVector);
    for (int l = 0; l < ParamCount; ++l) {
      float v = static_cast<float>(GradientVector->GetValue(l) * TDRowWeights[l] -
                                   lambda * DampingFactor * RegGradient[l]);
      if (CouplingActive && l < CrossGradGradient.Length())
        v = static_cast<float>(v - PushingFactor * CrossGradGradient[l] * TDRowWeights[l]);
      b[l] = v;
      if (RightHandSide) RightHandSide->SetValue(l, v);
    }
    UpdateVector = SolveNormalEquations(70, b);
    ++LastSolveCount;
    bool violated = false;
    if (TDLimitBased) {
      for (int l = 0; l < ParamCount; ++l) UpdateVector[l] *= TDRowWeights[l];
      violated = CheckUpdateBounds(UpdateVector);
    }
    ++pass;
    // With limits on, pass reaches 5 after the fourth solve, so there are at most four; without
    // them the first solve is final. Bounds still broken then are enforced by the clipping in
    // LineStepObjective.
    if (!TDLimitBased || pass == 5 || !violated) break;
  }
  // So large a mean change is rejected before a forward calculation is spent on it.
  if (MeanAbs(UpdateVector) > 100.0) return 1e19;
  if (StopRequest) return 1e19;
  const double value = LineStepObjective(lambda, 1.0);
  TDPlainModelWeights = true;
  return value;
}

// Tries n factors evenly spaced in logarithm, from the largest down: limits of log 0.01 and log
// 100 with n = 5 give 100, 10, 1, 0.1 and 0.01.
double ResForwardInversTD::SmoothingFactorSearch(int n, double logLow, double logHigh) {
  n = std::max(n, 1);
  arofdoubleM factors(n, 0.0), objectives(n, 1e30);
  int count = 0;
  for (int i = n - 1; i >= 0; --i) {
    Host().ProcessMessages();
    if (StopRequest || Host().StopRequested()) {
      StopRequest = true;
      return 1e19;
    }
    factors[i] = logLow + (logHigh - logLow) * i / std::max(n - 1, 1);
    const double value = SolveForSmoothing(factors[i]);
    if (StopRequest) return 1e19;
    // A rejected factor's 1e19 becomes about 43.7, still below the starting 1e29 of best, so a
    // factor is chosen even when all were rejected.
    objectives[i] = std::log(value);
    ++count;
    Host().ShowStatus("Smoothing factor optimize " +
                      FormatValue(static_cast<double>(count) / (n + 1) * 100.0, 0, true) + "%, " +
                      MisfitFigure(RMS));
  }
  double best = 1e29;
  for (int i = 0; i < n; ++i) {
    if (objectives[i] < best) {
      best = objectives[i];
      BestLogFactor = factors[i];
    }
  }
  PlotProcess = engine_.DisplayProcess;
  // The last trial was the smallest factor, so the winner is solved again to leave its step and
  // model in place. This is the extra one in the n + 1 of the progress figure.
  const double value = SolveForSmoothing(BestLogFactor);
  PlotProcess = false;
  Host().ShowStatus("Smoothing factor optimize " +
                    FormatValue(static_cast<double>(count + 1) / (n + 1), 0, true) + " " +
                    MisfitFigure(RMS));
  return value;
}

// Expects the full step in the grids and its objective in value. Lengths of 1/2, 1/4 and 1/8 are
// tried until DataMisfit no longer exceeds StartObjective; after the third the shortest step is
// kept even if it still does.
double ResForwardInversTD::HalveRisingStep(double value) {
  // On the logarithmic scales a full step from a start far from the data overshoots (a
  // chargeability four times the start is a step of ln 4); taken as it is, the next
  // iteration starts further from the data than this one did.
  constexpr int kHalvings = 3;
  double t = 1.0;
  for (int i = 0; i < kHalvings && DataMisfit > StartObjective && !StopRequest; ++i) {
    t *= 0.5;
    value = LineStepObjective(SmoothingFactor, t);
  }
  return value;
}

// Relies on StepValue being the objective of the full step, so at first only 0.7 and 1.3 need a
// forward calculation. The first of them that beats it is taken at once, with its model already in
// the grids.
double ResForwardInversTD::LengthStepSearch(double largest, double smallest) {
  const arofdoubleM steps{0.7, 1.0, 1.3};
  arofdoubleM y{0.0, std::log(StepValue), 0.0};
  for (int i = 0; i < 3; ++i) {
    if (i == 1) continue;
    y[i] = std::log(LineStepObjective(DampingFactor, steps[i]));
    if (StopRequest) return StepValue;
    if (i == 0 && y[0] < y[1]) return std::exp(y[0]);
    if (i == 2 && y[2] < y[1]) return std::exp(y[2]);
  }
  // Neighbours are averaged before the spline is laid through them: 2, 1, 2 becomes about 1.67,
  // 1.5, 1.67, a flatter curve with the same lowest point.
  const arofdoubleM smooth{(2.0 * y[0] + y[1]) / 3.0, (2.0 * y[1] + y[0] + y[2]) / 4.0,
                           (y[1] + 2.0 * y[2]) / 3.0};
  double best = 1e19, chosen = 1.0;
  for (int j = 0; j <= 25; ++j) {
    const double s = smallest + (largest - smallest) * j / 25.0;
    const double v = CubicSplineInterpolate(steps, smooth, s);
    if (v < best) {
      best = v;
      chosen = s;
    }
  }
  // The grids still hold the 1.3 step, so the chosen length is evaluated to put its own model
  // there.
  return LineStepObjective(DampingFactor, chosen);
}

void ResForwardInversTD::Invert() {
  CalcHost& host = Host();
  auto stopped = [&] {
    if (!StopRequest && host.StopRequested()) StopRequest = true;
    return StopRequest;
  };
  // Every status text carries the misfit of the fitted data the last iteration left.
  std::string done;
  auto status = [&](const std::string& what) {
    const std::string text =
        what + " Iter " + std::to_string(TDIteration) + " " + MisfitFigure(RMS);
    if (what == "Done...") done = text;
    host.ShowStatus(text);
  };

  // Set-up.
  TDPlainModelWeights = true;
  TDLimitBased = window_.LimitBasedInversion;
  CouplingActive = engine_.CrossGradientIP;
  PushingFactor = engine_.PushingFactor;
  host.ProcessMessages();
  UseReference = ModelNorm != 2 && ModelNorm != 3;
  const bool frequency = FrequencyDomainData();
  if (frequency) InvertResistivity = false;
  RMS = NoValue;
  StopRequest = false;
  const int maxIterations = MaxIterations;
  bool ready = SetupParamTransforms();
  if (ready) {
    PrepareForwardStorage();
    LayoutModelVector();
    TDMaskIndex = 0;
    for (int k = 0; k < kColeColeKinds; ++k)
      if (InvertParam[k] && !(k == KindChargeability && TDSingleCharge)) {
        TDMaskIndex = k;
        break;
      }
    AverageGroups();
    BuildParamBounds();
    ModelToVector();
    host.ProcessMessages();
    IterationStartModel = CopyDoubles(ModelVector);
  }
  if (ready && (ParamCount == 0 || CellsPerParam == 0)) {
    platform::ShowMessage(
        "The inversion cannot start: no Cole-Cole parameter of any cell group is to be "
        "inverted.",
        platform::MessageKind::Error);
    ready = false;
  }
  Inverting = true;
  ready = ready && CalcForward(true);
  if (ready) {
    // With 3 frequencies, 5 wavenumbers and 10 iterations the three totals are 320, 170 and 70.
    const int frequencies = Omegas.Length();
    if (InvertIP && frequency && window_.DPParameterMode)
      ProgressTotal = (frequencies * 2 * WavenumberCount + 2) * maxIterations;
    else if (InvertIP)
      ProgressTotal = (frequencies * WavenumberCount + 2) * maxIterations;
    else
      ProgressTotal = maxIterations * (WavenumberCount + 2);
    UpdateVector = arofdoubleM(ParamCount, 0.0);
    TDIteration = 0;
    BuildDiffFactors();
    FillDataCoefficients();
    host.ProcessMessages();
    if (TDThreadCount() >= 2) PreparePartialVectors(DataCount);
  }

  double lo = 0.0, hi = 0.0;
  while (ready && TDIteration < maxIterations) {
    // Taken before the counter goes up, because TrendFactorFor counts from 0.
    TDTrendFactor = TrendFactorFor(TDIteration, maxIterations);
    ++TDIteration;
    host.ShowStatus("Iteration " + std::to_string(TDIteration));
    if (stopped()) break;
    status("Sensitivity matrix calculation");
    if (!CalcSensitivities() || stopped()) break;
    if (TDIteration == 1) {
      BuildDataWeights0();
      // Channels the main window leaves out of the fit.
      const arofboolM& excluded = engine_.ChannelExcluded;
      ForEachInvertedValue([&](int i, int, int, int l) {
        // Time-domain channel 0 reads entry 1 of the exclusion list, while frequency channel 0
        // reads entry 0.
        const int entry = frequency ? l : l + 1;
        if (l >= 0 && entry < excluded.Length() && excluded[entry] && i < DataCount)
          DataWeights0[i] = 0.0;
      });
      // A separate copy: BuildGradient reads DataWeights, while FitMisfit goes by DataWeights0 to
      // decide which values count.
      DataWeights = CopyDoubles(DataWeights0);
      ResidualVector = NewVector(DataCount);
    }
    if (stopped()) break;
    BuildWeightedResidual();
    ModelToVector();
    if (CouplingActive) {
      const CouplingLayout layout = CurrentCouplingLayout();
      CrossGradVector = CouplingValues(ModelVector);
      CrossGradColumns = engine_.CorrelationCriterion ? CorrelationRows(layout, ModelVector)
                                                      : CrossGradientRows(layout, ModelVector);
      CrossGradGradient = CouplingProduct(CrossGradColumns, CrossGradVector);
    }
    if (stopped()) break;
    BuildGradient();
    if (UseReference && ReferenceKind == 0) ReferenceModel = MedianReference();
    if (UseReference && ReferenceKind == 1) ReferenceModel = CopyDoubles(ModelVector);
    // The last assignment wins, so this setting overrides both reference kinds.
    if (window_.StartModelAsApriori == 1) ReferenceModel = CopyDoubles(IterationStartModel);
    if (TDIteration == 1 && !InitialSmoothingRange(lo, hi)) break;
    StartObjective = Objective(false);
    // Every trial of the iteration restores these copies, so they must be saved before the first
    // solve.
    for (int k = 0; k < kColeColeKinds; ++k)
      SavedGrids[k] = InvertParam[k] ? CopyDoubleMatrix(GridOfKind(k)) : ararofdoubleM();
    status("Smoothing factor optimize");
    TDRefModelSaved = CopyDoubles(ModelVector);
    UpdateVector = arofdoubleM(ParamCount, 0.0);
    IterationStartModel = CopyDoubles(ModelVector);
    if (TDIteration == 1 && engine_.DisplayProcess) host.StartProgressPlot(maxIterations);
    if (engine_.OptimiseSmoothing) {
      const int points = TDIteration == 1 ? 12 : TDIteration == 2 ? 8 : 6;
      StepValue = SmoothingFactorSearch(points, std::log(lo), std::log(hi));
    } else {
      PlotProcess = engine_.DisplayProcess;
      StepValue = SolveForSmoothing(std::log(DampingFactor));
      PlotProcess = false;
    }
    if (engine_.DisplayProcess) host.RefreshProgressPlot(TDIteration == 1);
    if (stopped()) break;
    if (engine_.OptimiseSmoothing) {
      const double best = std::exp(BestLogFactor);
      // The next range lies around the winner: a best factor of 1 gives 0.0001 to 100 after the
      // first iteration, 0.001 to 10 after the second and 0.01 to 10 later, searched with fewer
      // points.
      lo = best / (TDIteration == 1 ? 1e4 : TDIteration == 2 ? 1000.0 : 100.0);
      hi = best * (TDIteration == 1 ? 100.0 : 10.0);
    }
    if (stopped()) break;
    IterationStartModel = CopyDoubles(TDRefModelSaved);
    DoAfterCalcStep();
    if (stopped()) break;
    if (LengthStep) {
      status("Length-step calculation");
      StepValue = LengthStepSearch(1.25, 0.5);
    } else {
      StepValue = HalveRisingStep(StepValue);
    }
    if (stopped()) break;
    DoAfterCalcStep();
    // Reweighting waits until the step is final, so that the trials of one iteration are judged by
    // the same weights.
    if (TDIteration >= 2 && RobustDataWeights) ReweightData();
    // The figure shown and the one the target measures is the data misfit in percent (as
    // the engine reports it and the main window's target is set), not the objective.
    RMS = FitMisfit();
    if (stopped()) break;
    for (int k = 0; k < kColeColeKinds; ++k) {
      if (!InvertParam[k]) {
        ResultGrids[k] = ararofdoubleM();
        continue;
      }
      ararofdoubleM grid = engine_.CropModelGrid ? engine_.CropModelGrid(GridOfKind(k))
                                                 : CopyDoubleMatrix(GridOfKind(k));
      if (WaterLevel != NoValue) grid = StripWaterRows(grid);
      if (k == KindChargeability)
        for (arofdoubleM& column : grid)
          for (double& v : column) v *= 100.0;
      ResultGrids[k] = grid;
    }
    MisfitDC = CalcMisfit(Misfits);
    status("Done...");
    DoRefreshModel();
    // Without a search the next iteration solves with this factor; the floor keeps it above zero,
    // where its logarithm is finite.
    if (!engine_.OptimiseSmoothing) DampingFactor = std::max(DampingFactor / engine_.facdec, 1e-7);
    // Tested after the result grids are stored, so the iteration that meets the target is kept.
    if (StopAtTarget && RMS < TargetRMS) break;
  }

  // End of the run, also after a stop or a refusal.
  DoAfterCalc();
  DoRefreshModel();
  Inverting = false;
  // The last iteration's text stays: how far the result is from the data.
  host.ShowStatus(done);
  UpdateVector = arofdoubleM();
  for (ararofdoubleM& g : SavedGrids) g = ararofdoubleM();
  TDPartialVectors = arTSSEVector();
  if (GradientVector) {
    // Dropping the gradient along with its buffers makes the next run's BuildGradient allocate new
    // ones, and SolveForSmoothing returns 1e19 until then.
    TDRowVectors = arTSSEVector();
    GradientVector.reset();
    WeightVector.reset();
    ResidualVector.reset();
    DataWork.reset();
    RightHandSide.reset();
  }
  for (arofcomplexM& v : TDPotentialSens) v = arofcomplexM();
  SolverVectors = arTSSEVector();
  platform::PlaySystemSound("SYSTEMSTART");
}

}  // namespace qv
