/*
 * Scores the model as it stands: appCalc, modelVector, the partner arrays and the coupling
 * operators are read as stored, so they must be brought up to date before the call. Data blocks
 * come first, then the model term, then coupling and static shifts, with the parts kept in members
 * and sent to the progress plot on request. The partner's percentage misfit is a separate figure
 * that leaves this sum alone.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"

// The goal function of a model: the weighted misfit of every data block, the model term
// and the coupling and static-shift terms; and the misfit of the cross-gradient partner.
namespace qv {
namespace {

// Progress-plot series of the goal-function terms.
enum ProgressSeries : int {
  MainDataSeries = 0,
  MainModelSeries = 1,
  PartnerDataSeries = 2,
  PartnerModelSeries = 3,
  CouplingSeries = 4,
  LayeredSeries = 5,
  TEMSeries = 6,
  MTSeries = 7,
};

double ValueAt(const arofdoubleM& values, int i, double missing) {
  return i >= 0 && i < values.Length() ? values[i] : missing;
}

double SumOfSquares(const arofdoubleM& c) {
  double sum = 0.0;
  for (const double v : c) sum += v * v;
  return sum;
}

// The progress-plot series of a term's data misfit.
int SeriesOf(const JointTerm& term) {
  return dynamic_cast<const MTTerm*>(&term) ? MTSeries : TEMSeries;
}

}  // namespace

double ResForwardInvers::CalcObjective(bool withModelTerm) {
  const int N = dataRowCount;
  // Rows beyond weightsInUse fall back to currentWeights, and rows beyond both weigh 0.
  const std::function<double(int)> weight = [&](int row) {
    if (row >= 0 && row < weightsInUse.Length()) return weightsInUse[row];
    return ValueAt(currentWeights, row, 0.0);
  };
  const double lambda = workingSmoothing;
  const double iteration = IterationNumber;
  auto plot = [&](int series, double value) {
    if (ShowProgressPlot) host_->AddProgressPoint(series, iteration, value);
  };

  MisfitBlock main;
  int q = 0;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      double shift = 0.0;
      const int g =
          staticShiftMode != 0 && q < staticShiftGroup.Length() ? staticShiftGroup[q] : -1;
      if (g >= 0 && g < staticShifts.Length()) shift = staticShifts[g];
      const double calc = ValueAt(s.appCalc, j, NoValue), obs = ValueAt(s.appObs, j, NoValue);
      // The shift is added after the transform, so it acts in transformed units. q must advance
      // for every receiver, because it selects the transform, the weight and the shift group.
      main.Add(DataTransform(q, calc, calc) + shift - DataTransform(q, obs, obs), weight(q));
    }
  // The partner's rows start right after the main data.
  const int N1 = q;
  double phi = main.Mean();
  plot(MainDataSeries, main.Mean());

  // The cross-gradient partner's rows are fitted from its data as the step state keeps
  // them; every other term's from its own.
  if (crossGradientJoint && !PartnerIs(PartnerKind::None)) {
    const double part = DataMisfit(partnerObserved, partnerCalculated, weight, N1, N);
    phi += part;
    plot(PartnerDataSeries, part);
  }
  for (const JointPlace& place : jointTerms.Layout()) {
    // The partner's rows are summed above; taking them here too would count them twice.
    if (place.term == CrossGradientTerm()) continue;
    const double part = place.term->Misfit(weight, place.row0);
    phi += part;
    plot(SeriesOf(*place.term), part);
  }

  dataMisfit = phi;
  regularisationPart = 0.0;
  const int G = cellMap.parameterCells.Length();
  if (withModelTerm && G > 0) {
    double partnerSum = 0.0, mainSum = 0.0;
    ModelRoughness(modelVector, modelVector, partnerSum, mainSum);
    // Averaged per parameter cell: lambda 0.1 with sums 30 and 10 over 200 cells gives 0.02. The
    // plot gets the averages without lambda.
    regularisationPart = lambda * (mainSum + partnerSum) / G;
    phi += regularisationPart;
    plot(MainModelSeries, mainSum / G);
    if (partnerSum != 0.0) plot(PartnerModelSeries, partnerSum / G);
  }
  // Coupling and shift terms are added later, so they reach the returned value but not this total.
  objectiveTotal = dataMisfit + regularisationPart;

  const bool statistic = inversionStyle == StyleStatistic;
  auto coupling = [&](const arofdoubleM& c, double w, int series) {
    if (c.IsEmpty()) return;
    // For values 1, 2, 2 and weight 2 this adds 2 * 9 / 3 = 6.
    phi += w * SumOfSquares(c) / c.Length();
    if (G > 0) plot(series, SumOfSquares(c) / G);
  };
  if (crossGradientJoint && !statistic)
    coupling(crossGradientOperator.values, settings_.CrossGradientWeight, CouplingSeries);
  if (settings_.LayeredTerm)
    coupling(layeredOperator.values, settings_.LayeredTermWeight, LayeredSeries);
  if (ImageGuidedJoint && !statistic)
    coupling(crossGradientOperator.values, settings_.CrossGradientWeight, CouplingSeries);

  if (ShiftColumnsInUse()) {
    const int P = parameterCount, s0 = std::max(firstStaticShift, 0);
    double sum = 0.0;
    for (int j = s0; j < P; ++j) {
      const double v = ValueAt(modelVector, j, 0.0);
      sum += v * v * 2.0 * lambda;
    }
    // The extra 1 keeps the divisor above zero when no shift column exists.
    phi += sum / (P - s0 + 1);
  }
  return phi;
}

double ResForwardInvers::PartnerMisfitPercent() const {
  const JointTerm* term = CrossGradientTerm();
  if (!term) return 0.0;
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < partnerObserved.Length(); ++i) {
    const double o = partnerObserved[i];
    if (o == NoValue) continue;
    // An observation without a calculated value is compared with itself: it adds no misfit but
    // still counts in the mean.
    const double k = ValueAt(partnerCalculated, i, o);
    const double a = term->ShownValue(o), b = term->ShownValue(k);
    // Shown values 100 and 80 give 20 / 100, or 20 %; the small constant avoids 0 / 0.
    sum += std::abs(a - b) / (std::max(std::abs(b), a) + 1e-7);
    ++count;
  }
  return count > 0 ? 100.0 * sum / count : 0.0;
}

}  // namespace qv
