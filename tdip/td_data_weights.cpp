/*
 * Prepares the data side of the inversion: the pseudo-log coefficient, norm and weight of each
 * fitted value, the weighted residual and the data misfit. ForEachInvertedValue defines the
 * position of a value in the data vector, and the arrays of length DataCount are filled through it
 * so that they stay aligned. FillDataCoefficients should run before BuildDataWeights0, which gives
 * weight 0 to window values whose norm is 0, and both come before the residual. The last method
 * derives a search range for the smoothing factor from the sensitivities.
 */
#include <cmath>

#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

namespace qv {

// A receiver's DC value comes first with l = -1, followed by its channels whose DataIndex is not
// -1. With both data types inverted and DataIndex {0, -1, 1}, a receiver takes three consecutive
// positions, for l = -1, 0 and 2. The position is counted here; the number stored in DataIndex is
// only compared with -1.
void ResForwardInversTD::ForEachInvertedValue(
    const std::function<void(int, int, int, int)>& visit) const {
  int i = 0;
  for (int rec = 0; rec < Data.Length(); ++rec) {
    const td::source& s = Data[rec];
    for (int j = 0; j < s.MIndexes.Length(); ++j) {
      if (InvertResistivity) visit(i++, rec, j, -1);
      if (!InvertIP || j >= s.DataIndex.Length()) continue;
      for (int l = 0; l < s.DataIndex[j].Length(); ++l)
        if (s.DataIndex[j][l] != -1) visit(i++, rec, j, l);
    }
  }
}

// Mean time of two neighbouring windows over their spacing: times 1 and 3 give 4 / (2 * 2) = 1.
// Equal times give 0, and the last entry stays 0 because it has no successor.
void ResForwardInversTD::BuildDiffFactors() {
  const int n = Times.Length();
  TDDiffFactors = arofdoubleM(n, 0.0);
  for (int k = 0; k + 1 < n; ++k) {
    const double d = std::fabs(Times[k] - Times[k + 1]);
    TDDiffFactors[k] = d > 0.0 ? (Times[k] + Times[k + 1]) / (2.0 * d) : 0.0;
  }
}

namespace {
double ValueOr(const arofdoubleM& a, int i, double fallback) {
  return i >= 0 && i < a.Length() ? a[i] : fallback;
}
}  // namespace

// For kind 1 DataLogCoeff is held in percent and returned as a fraction, so 2 becomes 0.02. An
// estimated coefficient is returned without that division.
double ResForwardInversTD::ResolvedDataLogCoeff() const {
  if (FrequencyDomainData()) return DataLogCoeff;
  if (DataLogCoeff == NoValue) return EstimateDataLogCoeff();
  return DataKind == 1 ? DataLogCoeff / 100.0 : DataLogCoeff;
}

// While the values are visited DataLogCoeff holds the resolved fraction; the last statement turns
// it back into percent for kind 1, so that a repeated call can divide by 100 again.
void ResForwardInversTD::FillDataCoefficients() {
  const bool frequency = FrequencyDomainData();
  if (frequency) DataKind = 0;
  if (!frequency) DataLogCoeff = ResolvedDataLogCoeff();
  DataLogCoeffs = arofdoubleM(DataCount, 0.0);
  DataNorms = arofdoubleM(DataCount, 1.0);
  const double a = DataLogCoeff;
  const arofintM& kinds = window_.ChannelKinds;
  ForEachInvertedValue([&](int i, int rec, int j, int l) {
    if (i >= DataCount) return;
    const td::source& s = Data[rec];
    double coeff = a, norm = 1.0;
    if (l < 0) {
      coeff = 1e-12;
    } else if (frequency) {
      const int kind = l < kinds.Length() ? kinds[l] : 0;
      coeff = kind == 4 ? 1e-7 : a;
      norm = kind == 4 ? 1.0 : -1.0;
    } else {
      const double v = s.ChannelObs[j][l];
      const double dc = std::fabs(ValueOr(s.DCObs, j, 0.0));
      switch (DataKind) {
        case 1:
          norm = dc;
          // A coefficient of 0 asks for one per value, its own normalised magnitude: v = 0.02 with
          // a DC value of 0.5 gives 0.04.
          if (a == 0.0) coeff = norm != 0.0 ? std::fabs(v / norm) : 0.0;
          break;
        case 2:
          norm = dc;
          if (a == 0.0) coeff = norm != 0.0 ? std::fabs(ObservedValue(rec, j, l) / norm) : 0.0;
          if (a < 0.0) coeff = -1.0;
          break;
        case 3:
          if (a == 0.0) {
            const int r0 = s.RefChannel[j].IsEmpty() ? -1 : s.RefChannel[j][0];
            const double ref = ValueOr(s.ChannelObs[j], r0, 0.0);
            coeff = ref != 0.0 ? std::fabs(v / ref) : 0.0;
          }
          break;
        default:
          if (a == 0.0) coeff = std::fabs(v);
      }
      if (norm == NoValue) norm = 0.0;
    }
    // Zero observations and zero norms end up here, since a coefficient stored in DataLogCoeffs
    // must not be 0.
    if (coeff == 0.0) coeff = 1.0;
    DataLogCoeffs[i] = coeff;
    DataNorms[i] = norm;
  });
  if (!frequency && DataKind == 1) DataLogCoeff *= 100.0;
}

void ResForwardInversTD::BuildDataWeights0() {
  DataWeights0 = arofdoubleM(DataCount, 0.0);
  const int times = std::max(Times.Length(), 1);
  ForEachInvertedValue([&](int i, int rec, int j, int l) {
    if (i >= DataCount) return;
    const td::source& s = Data[rec];
    // A receiver without a DC value keeps weight 0 in its own slots, so that the
    // weights of the values after it stay where they belong.
    if (ValueOr(s.DCObs, j, NoValue) == NoValue) return;
    const bool active = j < s.Active.Length() ? s.Active[j] : true;
    double w = active ? ValueOr(s.Weights, j, 1.0) : 0.0;
    if (l >= 0) {
      // Beside the DC value the windows share twice its weight; alone each window weighs
      // as a reading, as the engine weighs them. Dividing them by their number there made
      // the decays weigh 1 / times^2 in the data term, and the smoothness term held the
      // model far from them.
      if (InvertResistivity) w = w * 2.0 / times;
      // DataTransformAt returns 0 for a zero norm whatever the value, so such a reading carries no
      // information.
      if (i < DataNorms.Length() && DataNorms[i] == 0.0) w = 0.0;
      if (DataKind == 3 && !FrequencyDomainData()) {
        const int r0 = s.RefChannel[j].IsEmpty() ? -1 : s.RefChannel[j][0];
        if (ValueOr(s.ChannelObs[j], r0, 0.0) == 0.0) w = 0.0;
      }
    }
    DataWeights0[i] = w;
  });
  // DataWeights starts from the base weights and is what ReweightData passes on for change;
  // DataWeights0 is left alone there.
  DataWeights =
      arofdoubleM::FromVector(std::vector<double>(DataWeights0.begin(), DataWeights0.end()));
}

double ResForwardInversTD::DataTransformAt(int i, double a, double v) const {
  const double n = ValueOr(DataNorms, i, 1.0);
  return n == 0.0 ? 0.0 : DataTransform(v, n, a, TDTrendFactor);
}

double ResForwardInversTD::DataTransformDerivativeAt(int i, double a, double v) const {
  const double n = ValueOr(DataNorms, i, 1.0);
  return n == 0.0 ? 0.0 : DataTransformDerivative(v, n, a, TDTrendFactor);
}

// Residuals are observed minus calculated after the transform, times the current weight. A missing
// value on either side leaves 0, so it adds nothing to the misfit yet still counts in DataCount.
void ResForwardInversTD::BuildWeightedResidual() {
  if (DataWeights.Length() != DataCount) DataWeights = arofdoubleM(DataCount, 1.0);
  WeightedResidual = arofdoubleM(DataCount, 0.0);
  ForEachInvertedValue([&](int i, int rec, int j, int l) {
    if (i >= DataCount) return;
    const td::source& s = Data[rec];
    const double a = ValueOr(DataLogCoeffs, i, 1.0);
    double obs, calc;
    if (l < 0) {
      obs = ValueOr(s.DCObs, j, 0.0);
      calc = ValueOr(s.DCCalc, j, 0.0);
    } else {
      obs = ObservedValue(rec, j, l);
      calc = CalculatedValue(rec, j, l);
    }
    if (obs == NoValue || calc == NoValue) return;
    WeightedResidual[i] =
        (DataTransformAt(i, a, obs) - DataTransformAt(i, a, calc)) * DataWeights[i];
  });
  // The single-precision copy is made only if the vector already has room; it is not enlarged
  // here.
  if (ResidualVector && ResidualVector->Capacity() >= DataCount)
    for (int i = 0; i < DataCount; ++i)
      ResidualVector->SetValue(i, static_cast<float>(WeightedResidual[i]));
}

// The residual passed on already contains the weights of earlier reweightings.
void ResForwardInversTD::ReweightData() {
  BuildWeightedResidual();
  arofdoubleM r(DataCount, 0.0);
  for (int i = 0; i < DataCount; ++i) r[i] = std::fabs(WeightedResidual[i]);
  RobustDataReweight(DataWeights, r);
}

// Besides returning the mean square (residuals 1, 2, 2 give 3), it resets RegTerm to 0 and
// TotalTerm to the data part, so a regularisation term has to be added after this call.
double ResForwardInversTD::DataObjective() {
  BuildWeightedResidual();
  double d = 0.0;
  for (int i = 0; i < DataCount; ++i) d += WeightedResidual[i] * WeightedResidual[i];
  d = DataCount > 0 ? d / DataCount : 0.0;
  DataTerm = d;
  DataMisfit = d;
  RegTerm = 0.0;
  TotalTerm = d;
  return d;
}

bool ResForwardInversTD::InitialSmoothingRange(double& lo, double& hi) const {
  // When only the chargeability scale stands in for that section, parameter 0 is this scale and is
  // kept out of the range.
  const int first =
      !InvertParam[KindResistivity] && InvertParam[KindChargeability] && TDSingleCharge ? 1 : 0;
  const int last = std::min(ParamCells.Length(), TDRowVectors.Length()) - 1;
  double smallest = 1e100, largest = -1e100;
  for (int k = first; k <= last; ++k) {
    if (!TDRowVectors[k]) continue;
    const double v = TDRowVectors[k]->Dot(*TDRowVectors[k]);
    // A zero sensitivity would pull the lower limit down to 0, so such parameters are skipped
    // along with non-finite ones.
    if (!(v > 0.0) || !std::isfinite(v)) continue;
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  if (largest <= 0.0) {
    platform::ShowMessage(
        "The inversion cannot start: the data do not depend on any model parameter (every "
        "sensitivity is 0).",
        platform::MessageKind::Error);
    return false;
  }
  // Squared row lengths between 4 and 100 give a range of 0.04 to 1000.
  lo = smallest * 0.01;
  hi = largest * 10.0;
  return true;
}

}  // namespace qv
