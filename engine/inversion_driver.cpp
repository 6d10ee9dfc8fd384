#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/inversion_steps.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"
#include "platform/messages.h"

// The Gauss-Newton iteration of the inversion: per pass the sensitivities, residuals and
// data weights, then the regularised solve with its smoothing factor and step length
// (or the statistical step), the model handed to the window, and the exit tests.
namespace qv {
namespace {

// Step lengths of the searches: after the regularised solve, and of the statistical step.
constexpr double kLengthStepHigh = 1.25;
constexpr double kLengthStepLow = 0.5;
constexpr int kLogStepTrials = 4;
constexpr double kLogStepHigh = 2.0;
constexpr double kLogStepLow = 0.1;
// Smoothing trials of the line search: on the first iteration and later.
constexpr int kFirstSmoothingTrials = 6;
constexpr int kLaterSmoothingTrials = 4;
// Passes of the statistical step.
constexpr int kStatisticPasses = 3;

}  // namespace

bool ResForwardInvers::InversionHalted() {
  return inversionFailed || StopRequested();
}

bool ResForwardInvers::FailRun(const std::string& reason) {
  if (!inversionFailed)
    platform::ShowMessage(reason + ": the inversion was stopped.", platform::MessageKind::Error);
  inversionFailed = true;
  return false;
}

void ResForwardInvers::ShowIterationStatus(const std::string& literal) {
  host_->ShowStatus(literal + std::to_string(IterationNumber) + " " + MisfitFigure(shownMisfit));
}

void ResForwardInvers::Invert() {
  if (!SetUpInversion()) return;
  while (RunIteration()) {
  }
  FinishInversion();
}

bool ResForwardInvers::RunIteration() {
  ++IterationNumber;
  host_->ShowStatus("Iteration " + std::to_string(IterationNumber));
  if (InversionHalted()) return false;
  if (!PrepareIterationSystem()) return false;
  double objective = 0.0;
  const bool solved =
      inversionStyle == StyleStatistic ? StatisticalStep(objective) : RegularisedStep(objective);
  if (!solved || InversionHalted()) return false;

  // A rejected update leaves the model as it was: the iteration is marked, and the
  // misfit shown is that of the model kept.
  iterationRejected = objective >= kRejectedObjective;
  FireAfterCalcStep();
  if (InversionHalted()) return false;
  const double rmsBefore = rmsBeforeIteration;
  PublishIteration();
  rmsBeforeIteration = lastRMS;
  BuildParameterVector();
  if (!lineSearch) workingSmoothing /= facdec;
  return !ExitTestsMet(rmsBefore);
}

bool ResForwardInvers::ExitTestsMet(double rmsBefore) {
  // A misfit that is not a number would never meet a rule below.
  if (lastRMS != NoValue && !std::isfinite(lastRMS)) {
    FailRun("The RMS of iteration " + std::to_string(IterationNumber) + " is not a finite number");
    return true;
  }
  if (useTargetRMS && lastRMS < targetRMS) return true;
  // The fall of the RMS the window shows (not of the objective), in percent.
  const bool measured = rmsBefore != NoValue && lastRMS != NoValue;
  const double fall = measured ? (rmsBefore - lastRMS) / (rmsBefore + 1e-30) * 100.0 : 0.0;
  if (useRmsReduction && measured && fall < rmsReduction) return true;
  if (!useIterCount) {
    if (stall.Stalled(measured ? rmsBefore : NoValue, lastRMS)) {
      stopNote = StalledNote(IterationNumber);
      return true;
    }
    if (IterationNumber < kIterationCap) return false;
    stopNote = CapNote();
    return true;
  }
  if (IterationNumber < iterCount) return false;
  if (measured && fall >= kStillFalling) stopNote = LimitNote(iterCount, fall);
  return true;
}

bool ResForwardInvers::PrepareIterationSystem() {
  const bool first = IterationNumber == 1;
  ShowIterationStatus("Sensitivity matrix calculation Iter ");
  SetDataNormKinds();
  if (first && !BuildDataWeights()) {
    inversionFailed = true;
    return false;
  }
  if (!CalcJacobian()) {
    if (!stopRequest.load()) inversionFailed = true;
    return false;
  }
  if (InversionHalted()) return false;
  CalcResiduals();

  const int N = dataRowCount;
  if (first) {
    currentWeights = arofdoubleM(N);
    for (int i = 0; i < N && i < initialWeights.Length(); ++i) {
      const double factor =
          DataFactors && i < DataFactors->Length() ? DataFactors->GetValue(i) : 1.0;
      currentWeights[i] = initialWeights[i] * factor;
    }
  } else {
    ReweightData();
  }
  weightsInUse = currentWeights.Clone();
  if (!weightedResidual || weightedResidual->Length() != N)
    weightedResidual = std::make_shared<TSSEVector>(N);
  for (int i = 0; i < N; ++i) {
    // A row without weight adds nothing, whatever its residual; one with weight whose
    // residual is not finite would make the whole update NaN.
    const double w = i < weightsInUse.Length() ? weightsInUse[i] : 0.0;
    residuals[i] = w == 0.0 ? 0.0 : residuals[i] * w;
    if (!std::isfinite(residuals[i]))
      return FailRun("The weighted residual of data row " + std::to_string(i + 1) +
                     " in iteration " + std::to_string(IterationNumber) +
                     " is not a finite number");
    weightedResidual->SetValue(i, static_cast<float>(residuals[i]));
  }
  return true;
}

void ResForwardInvers::SaveStepState() {
  savedModel = CopyDoubleMatrix(model);
  if (crossGradientJoint) {
    savedPartnerGrid = CopyDoubleMatrix(partnerGrid);
    if (BackgroundVelocityOff) savedPartnerBackground = CopyDoubleMatrix(partnerBackground);
  }
  savedStaticShifts = staticShifts.Clone();
  savedResults.resize(static_cast<std::size_t>(data.Length()));
  for (int i = 0; i < data.Length(); ++i) {
    const source& s = data[i];
    savedResults[static_cast<std::size_t>(i)] = {s.dvCalc.Clone(), s.appCalc.Clone(),
                                                 s.dvCalcAlt.Clone(), s.appCalcAlt.Clone()};
  }
  savedPartnerCalculated = partnerCalculated.Clone();
  for (const JointPlace& place : jointTerms.Layout()) place.term->SaveResponses();
  updateDirection = arofdoubleM(parameterCount);
}

void ResForwardInvers::RestoreStepStart() {
  RestoreGrid(savedModel, model);
  if (crossGradientJoint) {
    RestoreGrid(savedPartnerGrid, partnerGrid);
    if (BackgroundVelocityOff) RestoreGrid(savedPartnerBackground, partnerBackground);
  }
  // In place: the records' arrays are the window's.
  auto restore = [](const arofdoubleM& from, arofdoubleM& to) {
    if (from.Length() == to.Length()) std::copy(from.begin(), from.end(), to.begin());
  };
  for (int i = 0; i < data.Length() && i < static_cast<int>(savedResults.size()); ++i) {
    const RecordResults& kept = savedResults[static_cast<std::size_t>(i)];
    source& s = data[i];
    restore(kept.dvCalc, s.dvCalc);
    restore(kept.appCalc, s.appCalc);
    restore(kept.dvCalcAlt, s.dvCalcAlt);
    restore(kept.appCalcAlt, s.appCalcAlt);
  }
  restore(savedPartnerCalculated, partnerCalculated);
  // The gravity or magnetic points' values follow the restored partner grid.
  if (GMTerm* term = GravityMagneticTerm();
      term && crossGradientJoint && GravityMagneticPartner()) {
    term->TakeModel(partnerGrid);
    term->Forward();
  }
  for (const JointPlace& place : jointTerms.Layout()) place.term->RestoreResponses();
}

bool ResForwardInvers::PrepareRegularisedSolve() {
  const bool first = IterationNumber == 1;
  const CalcSettings& s = settings_;
  BuildParameterVector();
  if (InversionHalted()) return false;
  ScaleJacobianColumns();
  BuildCouplingTerms();
  if (ModelTermOn()) {
    if (startModelApriori == 0 || (startModelApriori == 2 && s.SelectedReference))
      BuildReferenceModel(referenceModel);
    else if (startModelApriori == 1)
      referenceModel = previousModel.Clone();
  }
  if (first) {
    smoothingLow = InitialSmoothing / 3.0;
    smoothingHigh = 3.0 * InitialSmoothing;
  }
  objectiveBefore = CalcObjective(ModelTermOn());
  SaveStepState();
  ShowIterationStatus(lineSearch ? "Smoothing factor optimization 0% Iter "
                                 : "System solution Iter ");
  modelBeforeStep = modelVector.Clone();
  SubtractCouplingGradients();
  if (first && s.Displayprocess1) host_->StartProgressPlot(iterCount);
  if (first) BuildParameterBounds();
  return true;
}

bool ResForwardInvers::RegularisedStep(double& objective) {
  const bool first = IterationNumber == 1;
  const CalcSettings& s = settings_;
  if (!PrepareRegularisedSolve()) return false;
  double solved = 0.0, l = 0.0;
  // The automatic start is an estimate from the sizes of the sensitivities and of the
  // smoothness term. For the chargeabilities it lies far above the factor the data ask
  // for, and a run that starts from it spends its iterations above the noise (an IP
  // block of 10 % with 5 % noise: a relative misfit of 16 % after ten). As the engine
  // does, the first iteration of an IP run searches the factor between a hundredth of
  // the estimate and three times it, and the later ones fall from the one found.
  startFactorSearch = first && searchStartFactor && !lineSearch && ipMode == 1;
  if (startFactorSearch) {
    searchStartFactor = false;
    solved = OptimizeSmoothing(l, kFirstSmoothingTrials, std::log(3.0 * workingSmoothing),
                               std::log(workingSmoothing / 100.0));
    startFactorSearch = false;
    workingSmoothing = std::exp(l);
  } else if (lineSearch) {
    solved = OptimizeSmoothing(l, first ? kFirstSmoothingTrials : kLaterSmoothingTrials,
                               std::log(smoothingHigh), std::log(smoothingLow));
  } else {
    ShowProgressPlot = s.Displayprocess1;
    solved = SolveWithSmoothing(std::log(workingSmoothing));
    ShowProgressPlot = false;
  }
  if (s.Displayprocess1) host_->RefreshProgressPlot(first);
  if (InversionHalted()) return false;
  previousModel = modelBeforeStep.Clone();
  ShowIterationStatus("Done 100%Iter ");
  objectiveAfter = solved;
  if (InversionHalted()) return false;
  if (lineSearch) {
    const double lambda = std::exp(l);
    smoothingLow = std::max(InitialSmoothing / 100.0, 0.3 * lambda);
    smoothingHigh = 9.0 * smoothingLow;
  }
  if (InversionHalted()) return false;
  FireAfterCalcStep();
  if (InversionHalted()) return false;
  // A rejected update is not searched along: any step of it would apply it.
  if (s.Lengthstepoptimize1 && solved < kRejectedObjective) {
    ShowIterationStatus("Length-step calculation Iter ");
    double t = 1.0;
    solved = StepLengthSearch(t, kLengthStepHigh, kLengthStepLow);
    ShowIterationStatus("Length-step done Iter ");
  }
  objective = solved;
  return true;
}

bool ResForwardInvers::StatisticalStep(double& objective) {
  const bool first = IterationNumber == 1;
  const int N = dataRowCount, P = std::min(parameterCount, JacobianColumns.Length());
  if (first || !weightVector || weightVector->Length() != N) {
    weightVector = std::make_shared<TSSEVector>(N);
    if (N > 0) weightVector->Clear();
  }
  for (int l = 0; l < N; ++l)
    weightVector->SetValue(
        l, static_cast<float>(l < currentWeights.Length() ? currentWeights[l] : 0.0));
  for (int k = 0; k < P; ++k) JacobianColumns[k]->Mul(*weightVector);
  ParamScale = arofdoubleM(parameterCount, 1.0);
  SaveStepState();
  modelBeforeStep = modelVector.Clone();

  // Three passes along the combination of the columns most correlated with the residual
  // (the residual is the weighted one of this iteration).
  arofdoubleM c(P);
  std::vector<double> v(static_cast<std::size_t>(N));
  for (int pass = 0; pass < kStatisticPasses; ++pass) {
    double r2 = 0.0;
    for (int l = 0; l < N; ++l) r2 += residuals[l] * residuals[l];
    std::fill(v.begin(), v.end(), 0.0);
    for (int j = 0; j < P; ++j) {
      const TSSEVector& column = *JacobianColumns[j];
      double jr = 0.0;
      for (int l = 0; l < N; ++l) jr += column.GetValue(l) * residuals[l];
      const double jj = JacobianColumns[j]->Dot(column);
      // A column without sensitivity, or a residual of 0, moves nothing.
      c[j] = r2 > 0.0 && jj > 0.0 ? jr / std::sqrt(r2 * jj) : 0.0;
      if (c[j] != 0.0)
        for (int l = 0; l < N; ++l) v[static_cast<std::size_t>(l)] += c[j] * column.GetValue(l);
    }
    double vv = 0.0;
    for (const double x : v) vv += x * x;
    const double step = vv > 0.0 ? 0.5 * std::sqrt(r2 / vv) : 0.0;
    for (int j = 0; j < P; ++j) updateDirection[j] += step * c[j];
    for (int l = 0; l < N; ++l) residuals[l] -= step * v[static_cast<std::size_t>(l)];
  }

  const CalcSettings& s = settings_;
  if (first && s.Displayprocess1) host_->StartProgressPlot(iterCount);
  double t = 1.0;
  objective = LogStepSearch(t, kLogStepTrials, kLogStepHigh, kLogStepLow);
  if (s.Displayprocess1) host_->RefreshProgressPlot(first);
  return true;
}

}  // namespace qv
