/*
 * Runs the whole inversion: set-up, then iterations that linearise, solve for a model step,
 * optionally search its length, and write the result. EngineState carries the model, data and
 * settings, SolveState the smoothing interval and misfits that pass from one iteration to the
 * next. SolverMode 0 builds sensitivities and a normal system, while the other modes use the
 * iterative solvers and take no smoothing or step search. The set-up must come first, since it
 * provides the mesh, parameter numbering and first response that the loop works from. Stop
 * requests are polled between the steps.
 */
#include "engines64/engine_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/stop_rules.h"
#include "engines64/apriori_lines.h"
#include "engines64/datum_derivatives.h"
#include "engines64/engine_field_system.h"
#include "engines64/engine_flatness.h"
#include "engines64/engine_host.h"
#include "engines64/engine_mesh.h"
#include "engines64/engine_objective.h"
#include "engines64/engine_parameters.h"
#include "engines64/engine_solvers.h"
#include "engines64/forward64.h"
#include "engines64/jacobian_products.h"
#include "engines64/model_update.h"
#include "engines64/regularisation_forms.h"
#include "engines64/resp_file_writer.h"
#include "engines64/sensitivity64.h"
#include "engines64/smoothing_optimisation.h"
#include "engines64/step_search.h"
#include "engines64/system_solution.h"
#include "engines64/vector_kernels.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"

namespace qv::engine64 {
namespace {

void Status(std::ostream& out, const std::string& text) {
  PrintStatus(out, text);
  std::this_thread::sleep_for(std::chrono::milliseconds(0));
}

// Asks afresh at each call and leaves the answer in StopFlag for code that sees only the state.
bool Stopped(EngineState& st) {
  st.StopFlag = StopRequested(st);
  return st.StopFlag;
}

// Weights of the first iteration: a receiver's weight when it is active with observed
// values and taken part in the data, else 0. A value or weight that is not a finite
// number is left out like a missing value, and counted.
void InitialDataWeights(EngineState& st) {
  st.DataWeights = arofdoubleM(st.DataCount);
  st.NonFiniteDataLeftOut = 0;
  int d = 0;
  for (const Source& s : st.SourceList) {
    // d runs on across the sources, so DataWeights follows the flat data order. A source with 3
    // values followed by one with 2 fills entries 0 to 2 and then 3 to 4.
    for (int j = 0; j < s.ObsApparent.Length() && d < st.DataCount; ++j, ++d) {
      const bool active = j < s.Receivers.Length() && s.Receivers[j].Active;
      // A source without stored potentials is not thereby missing: 0.0 is finite and differs from
      // NoValue, so ObsApparent alone decides.
      const double potential = j < s.ObsPotential.Length() ? s.ObsPotential[j] : 0.0;
      const bool observed = s.ObsApparent[j] != NoValue && potential != NoValue;
      // A datum beyond the end of ActiveData counts as taken; an empty list therefore excludes
      // nothing.
      const bool taken = d >= st.ActiveData.Length() || st.ActiveData[d];
      const bool weighted = j < s.Weights.Length();
      const bool finite = std::isfinite(s.ObsApparent[j]) && std::isfinite(potential) &&
                          (!weighted || std::isfinite(s.Weights[j]));
      // Counts only data that would otherwise have been used, so inactive or missing readings do
      // not raise the reported number.
      if (active && observed && taken && weighted && !finite) ++st.NonFiniteDataLeftOut;
      st.DataWeights[d] = active && observed && taken && weighted && finite ? s.Weights[j] : 0.0;
    }
  }
  st.CurrentWeights = CopyDoubles(st.DataWeights);
}

void ReportDataLeftOut(const EngineState& st, std::ostream& out) {
  if (st.NonFiniteDataLeftOut == 1)
    Status(out, "1 reading that is not a finite number is left out");
  else if (st.NonFiniteDataLeftOut > 1)
    Status(out, std::to_string(st.NonFiniteDataLeftOut) +
                    " readings that are not finite numbers are left out");
}

// The interval of the smoothing factor in the first iteration of mode 0: the smallest
// positive and the largest diagonal entry of the normal matrix.
void DiagonalInterval(const EngineState& st, SolveState& ss) {
  double lo = 1e30, hi = -1e30;
  // Entries 0, 0.02 and 5 give the interval 0.02 to 5: the zero is skipped for the lower end,
  // since its logarithm could not be used. If no entry is positive, lo keeps its start value and
  // 0.1 to 10 is taken instead.
  for (int i = 0; i < st.ParamCount && i < st.NormalDiagonal.Length(); ++i) {
    const double v = st.NormalDiagonal[i];
    if (v > 0.0) lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo >= 1e29 || hi == -1e30) {
    lo = 0.1;
    hi = 10.0;
  }
  // The caller takes logarithms of both ends, so they must stay above zero.
  ss.LambdaLow = std::max(lo, 1e-10);
  ss.LambdaHigh = std::max(hi, 1e-10);
}

double Solve(EngineState& st, SolveState& ss, double x, bool first) {
  return st.SolverMode == 0 ? SolveSystem(st, ss, x, first)
                            : SolveSystemIterative(st, ss, x, first);
}

}  // namespace

std::string StatusWithFigure(const std::string& text, int iteration, double figure) {
  return text + std::to_string(iteration) + " " + MisfitFigure(figure);
}

void WriteResult(EngineState& st) {
  PrepareResultGrid(st);
  std::string error;
  if (!WriteRespFile(st, st.EngineFolder + kResultFileName, &error))
    throw std::runtime_error("the result file cannot be written: " + error);
}

void SetUpEngineInversion(EngineState& st, SolveState& ss, std::ostream& out) {
  // These settings are overridden here, before the loop tests them, so an iterative solver takes
  // the fixed-smoothing path whatever the task asked for.
  if (st.SolverMode > 0) {
    st.QuasiNewton = 0;
    st.OptimizeSmoothing = 0;
    st.StepSearch = 0;
  }
  ss.LineSearchStep = NoValue;
  st.ParamWeights = arofsingleM();
  st.SmoothnessOn = st.InversionStyle == 2 || st.InversionStyle == 3 ? 0 : 1;
  // Chargeability is in percent and enters the conductivity as 1 - m / 100. At the upper limit of
  // 99 the factor is still 0.01, so a cell keeps a positive conductivity.
  if (st.IPMode == 1) {
    st.ParamMin = static_cast<float>(std::max(st.ParamMin, 0.0));
    st.ParamMax = static_cast<float>(std::min(st.ParamMax, 99.0));
  }
  ss.PreviousRMS = NoValue;
  st.StopFlag = 0;

  LimitStartChargeability(st);
  BuildPaddedGrid(st);
  if (st.PadParameters) PadParameterGrids(st);
  BuildNodesAndElements(st);
  if (st.IPMode == 1) st.IPScale = ChargeabilityScale(st);

  NumberParameters(st);
  st.JacobianUpdated = 0;
  // Sizes its lists by ParamCount and reads CellParam and the mesh cells, so the mesh and the
  // parameter numbering must be finished by now.
  BuildParamElements(st, *ss.Fields);
  st.ModelParamCount = st.ParamCount;
  AverageParameterCells(st);
  GridToModelVector(st);
  st.IterationStartModel = CopySingles(st.ModelVector);

  if (st.SmoothnessOn) {
    BuildFlatnessFilter(st, st.Mesh.MeshZ, out);
    ApplyAprioriLines(st);
    if (st.SmoothnessNorm != 0) {
      // Kept before style 4 goes without the product filter and the other styles build theirs.
      st.SavedFilter = st.FlatnessFilter;
      if (st.InversionStyle != 4) BuildProductFilter(st);
    }
  }
  SolveUnpolarisedPotentials(st);
  ForwardSolveParallel(st, false);
  // The misfit of the starting model; it needs the forward solution just made and is the figure in
  // the first iteration's status lines.
  ss.PreviousRMS = RelativeDataMisfit(st);

  st.ModelStep = arofsingleM(st.ParamCount);
  st.IterationNumber = 0;
  PrepareFocusingReference(st);
  st.DataTransformKind = arofintM(st.DataCount);
  st.DataScale = arofdoubleM(st.DataCount);
  // The fixed path scales the damping by data per parameter: 200 data, 50 parameters and damping
  // 0.1 give 200 * 0.1 / 50 = 0.4. The lower bound 1 avoids a division by zero. Each completed
  // iteration then divides the factor by SmoothingDecrease, so 1.1 turns 0.4 into about 0.364, but
  // not below 1e-7.
  st.SmoothingFactor = st.OptimizeSmoothing
                           ? st.DampingFactor
                           : st.DataCount * st.DampingFactor / std::max(st.ParamCount, 1);
  if (st.SolverMode > 0) {
    st.ParamWeights = arofsingleM(st.ParamCount);
    FillSingles(st.ParamWeights, 1.0f);
  }
  // A scale vector of the right length is kept; another length is replaced by ones, which leave
  // the columns unscaled.
  if (st.ColumnScale.Length() != st.ParamCount) {
    st.ColumnScale = arofsingleM(st.ParamCount);
    FillSingles(st.ColumnScale, 1.0f);
  }
}

int RunEngineInversion(EngineState& st, std::ostream& out) {
  EngineFieldSystem fields(st);
  SolveState ss;
  // Must be set before the set-up, which dereferences Fields. Both objects are locals of this
  // function, so the pointers hold for the whole run.
  ss.Fields = &fields;
  ss.Out = &out;
  SetUpEngineInversion(st, ss, out);
  const int maxIterations = st.IterationLimit;
  StallWatch stall;

  for (;;) {
    // 1-2
    ++st.IterationNumber;
    const int it = st.IterationNumber;
    Status(out, "Iteration " + std::to_string(it));
    if (Stopped(st)) break;
    Status(out, StatusWithFigure("Sensitivity matrix calculation Iter ", it, ss.PreviousRMS));
    PrepareDataScales(st);
    // 3
    if (it == 1) {
      // Only once: from the second iteration on, the robust reweighting may change the weights,
      // and a new start would discard that.
      InitialDataWeights(st);
      ReportDataLeftOut(st, out);
    }
    // 4
    if (it > 1 && st.RobustWeights) UpdateRobustWeights(st);
    if (st.QuasiNewton) BuildResidual(st, ss);
    if (st.SolverMode == 0) CalcSensitivities(st, fields, out);
    // 5
    st.PrevResponse = CopyDoubles(st.Response);
    if (Stopped(st)) break;
    BuildResidual(st, ss);
    GridToModelVector(st);
    if (Stopped(st)) break;
    // 6
    if (st.SolverMode == 0) ConstructSystem(st, ss);
    if (st.SmoothnessOn && st.ReferenceKind != 2) st.ReferenceVector = BuildReferenceModel(st);
    // 7
    if (st.InversionStyle == 4 && st.SmoothnessNorm != 0) RebuildFocusingFilter(st);
    // Style 4 needs a new preconditioner in each iteration, because its filter can change with the
    // model; the other smooth styles build it once, in the first.
    if ((st.SolverMode > 0 || st.Preconditioned) &&
        (st.InversionStyle == 4 || (st.SmoothnessOn && it == 1)))
      BuildBandPreconditioner(st, st.ModelVector);
    if (st.SmoothnessOn) ModelTermGradient(st);
    // 8
    if (it == 1) {
      // Only the first iteration needs a starting interval; with smoothing optimisation, later
      // ones inherit theirs from the factor chosen before. Mode 0 takes it from the normal matrix,
      // which the iterative modes do not build here, so they get fixed values.
      if (st.SolverMode == 0) {
        DiagonalInterval(st, ss);
      } else {
        ss.LambdaLow = 0.001;
        ss.LambdaHigh = 0.1;
        ss.LambdaLog = 0.001;
      }
    }
    // 9
    st.IterationStartGrid = CopyGrid(st.ParamGrid);
    KeepSolveStartData(st, ss);
    st.ModelStep = arofsingleM(st.ParamCount);
    ss.SolveStartStep = CopySingles(st.ModelStep);
    // 10
    std::string mode;
    if (st.SolverMode == 0)
      mode =
          st.OptimizeSmoothing ? "Smoothing factor optimization 0% Iter " : "System solution Iter ";
    else
      mode = st.SolverMode == 3 ? "NLPCG Iter " : "Incomplete GN 0% Iter ";
    Status(out, StatusWithFigure(mode, it, ss.PreviousRMS));
    // 11
    ss.SolveStartModel = CopySingles(st.ModelVector);
    ss.LastLambda = 0.0;
    if (st.SolverMode == 3) PrepareNLPCG(st, ss);
    // 12. With the window's automatic start of the smoothing factor, the first iteration
    // searches the factor the fixed path then starts from.
    const bool startSearch =
        it == 1 && st.AutomaticSmoothingStart && !st.OptimizeSmoothing && st.SolverMode == 0;
    // Switched on for this one search and off again right after it. Left on, it would send the
    // later steps and iterations down the optimising path.
    if (startSearch) st.OptimizeSmoothing = 1;
    if (st.OptimizeSmoothing) {
      // The search works on logarithms, so the limits are converted here and the chosen factor is
      // read back with exp.
      ss.IterationRMS = OptimizeSmoothingFactor(
          st, ss, std::log(ss.LambdaLow), std::log(ss.LambdaHigh), ss.LambdaLog, it == 1 ? 12 : 9,
          [&](double x, bool first) { return Solve(st, ss, x, first); },
          [&] { return ApplyModelUpdate(st, ss, 1.0, st.SmoothingFactor); });
    } else {
      if (st.SolverMode == 1 || st.SolverMode == 2) {
        PrepareIncompleteGN(st, fields);
        SaveCalculatedData(st);
        ModelTermGradient(st);
      }
      ss.IterationRMS = Solve(st, ss, ss.LambdaLog, true);
    }
    if (startSearch) {
      st.OptimizeSmoothing = 0;
      st.SmoothingFactor = std::exp(ss.LambdaLog);
      // The objective of the chosen model with its own factor, as the later iterations
      // measure theirs.
      ss.IterationRMS = CalcObjective(st, st.SmoothnessOn && st.InversionStyle != 0);
    }
    // 13
    if (st.SolverMode == 3) KeepNLPCGVectors(ss);
    // 14
    Status(out, StatusWithFigure("Done 100%Iter ", it, ss.PreviousRMS));
    // The value before the step-length search, which may replace IterationRMS.
    ss.StepBaseRMS = ss.IterationRMS;
    if (Stopped(st)) break;
    // 15
    if (st.OptimizeSmoothing) {
      // LambdaLog arrives as a logarithm but leaves as the plain factor, like the two limits,
      // which are converted again at the next search. A chosen factor of 0.2 gives the limits
      // 0.002 and 0.6; for style 1 the upper one shrinks to 0.22 from the fourth iteration on.
      const double lambda = std::exp(ss.LambdaLog);
      ss.LambdaLog = lambda;
      ss.LambdaLow = 0.01 * lambda;
      ss.LambdaHigh = (it > 3 && st.InversionStyle == 1 ? 1.1 : 3.0) * lambda;
    }
    // 16
    if (Stopped(st)) break;
    PrintStep(out);
    if (Stopped(st)) break;
    // 17
    if (st.StepSearch) {
      Status(out, StatusWithFigure("Length-step calculation Iter ", it, ss.PreviousRMS));
      if (st.SolverMode != 3) {
        double chosen = 1.0;
        // The callback rates a length s by applying the step scaled with it, while the smoothing
        // factor stays as chosen.
        ss.IterationRMS = SearchStepLength(st, ss, 0.5, 1.25, chosen, [&](double s) {
          return ApplyModelUpdate(st, ss, s, st.SmoothingFactor);
        });
      }
      Status(out, StatusWithFigure("Length-step done Iter ", it, ss.PreviousRMS));
    }
    // 18
    if (Stopped(st)) break;
    PrintStep(out);
    if (it > 1 && st.RobustWeights) UpdateRobustWeights(st);
    // The data misfit the main program shows, not the objective.
    const double rmsBefore = ss.PreviousRMS;
    ss.PreviousRMS = RelativeDataMisfit(st);
    if (Stopped(st)) break;
    // 19
    WriteResult(st);
    PrintModelDataUpdate(out);
    // 20
    st.CurrentRMS = ss.IterationRMS;
    Status(out, StatusWithFigure("Done... Iter ", it, ss.PreviousRMS));
    // 21
    GridToModelVector(st);
    st.IterationStartModel = CopySingles(st.ModelVector);
    // 22
    if (!st.OptimizeSmoothing)
      st.SmoothingFactor = std::max(st.SmoothingFactor / st.SmoothingDecrease, 1e-7);
    // 23. A misfit that is not a number would meet no rule; without an iteration limit
    // the run also ends when its RMS no longer falls, and after kIterationCap iterations.
    if (!std::isfinite(st.CurrentRMS) || !std::isfinite(ss.PreviousRMS))
      throw std::runtime_error("the RMS of iteration " + std::to_string(it) +
                               " is not a finite number");
    // CurrentRMS is the value from the solver or the step search, whereas the stall rule below
    // uses the displayed data misfit.
    if (st.UseMinRMS && st.CurrentRMS < st.MinRMS) break;
    // With a limit set, neither the stall rule nor the cap is consulted.
    if (st.UseIterationLimit) {
      if (st.IterationNumber >= maxIterations) break;
    } else if (stall.Stalled(rmsBefore, ss.PreviousRMS)) {
      Status(out, StalledNote(it));
      break;
    } else if (st.IterationNumber >= kIterationCap) {
      Status(out, CapNote());
      break;
    }
  }

  // Each break leads here, so a run stopped early still leaves a result file and returns ExitDone;
  // a thrown error skips it.
  WriteResult(st);
  PrintModelDataUpdate(out);
  return ExitDone;
}

}  // namespace qv::engine64
