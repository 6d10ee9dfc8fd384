#include <cmath>
#include <memory>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"

// The data on their norm scales, the residual of every row of the joint system and the
// robust reweighting of the data weights.
namespace qv {
namespace {

// The balancing factor of a row: 1 / sqrt(|r| + kBalanceFloor).
constexpr double kBalanceFloor = 0.01;
constexpr int kRowKinds = 7;  // MainDatum .. MTTipperDatum

double ValueAt(const arofdoubleM& values, int i, double missing) {
  return i >= 0 && i < values.Length() ? values[i] : missing;
}

double ValueAt(const ararofdoubleM& lists, int m, int k) {
  return m >= 0 && m < lists.Length() ? ValueAt(lists[m], k, 0.0) : 0.0;
}

}  // namespace

double TEMDatumValue(const JointDataRows& rows, const TEMStationRows& station, int list,
                     int timeList, int time, bool calculated) {
  const ararofdoubleM& values =
      list == 0 ? (calculated ? station.firstCalculated : station.firstObserved)
                : (calculated ? station.secondCalculated : station.secondObserved);
  const double v = ValueAt(values, timeList, time);
  if (rows.TEM3Data) return PseudoLog(rows.TEMLogScale, v);
  return list == 0 ? std::log(v) : v;
}

double ResForwardInvers::DataTransform(int row, double datumValue, double apparentValue) const {
  if (ipMode == 1) return PseudoLog(ipPseudoLogCoefficient, apparentValue);
  const int kind = row >= 0 && row < normKinds.Length() ? normKinds[row] : 0;
  if (kind == 0) return std::log(std::abs(datumValue));
  const double c = ValueAt(normScales, row, 1.0);
  return PseudoLog(c, settings_.SignedResistanceData ? datumValue : std::abs(datumValue));
}

void ResForwardInvers::CalcResiduals() {
  const int N = dataRowCount;
  residuals = arofdoubleM(N);
  if (currentWeights.Length() != N) currentWeights.SetLength(N);
  if (IterationNumber <= 1 || !weightedResidual || weightedResidual->Length() != N) {
    weightedResidual = std::make_shared<TSSEVector>(N);
    if (N > 0) weightedResidual->Clear();
  }
  auto set = [&](int row, double r) {
    if (row >= 0 && row < N) residuals[row] = r;
  };

  int q = 0;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      double shift = 0.0;
      const int g =
          staticShiftMode != 0 && q < staticShiftGroup.Length() ? staticShiftGroup[q] : -1;
      if (g >= 0 && g < staticShifts.Length()) shift = staticShifts[g];
      const double observedRes = ValueAt(s.resObs, j, NoValue);
      const double observedApp = ValueAt(s.appObs, j, NoValue);
      // A reading that is not a finite number takes no part (its weight is 0), and its
      // residual must not carry NaN into the sums that weigh it.
      if (!std::isfinite(observedRes) || !std::isfinite(observedApp)) {
        set(q, 0.0);
        continue;
      }
      set(q, DataTransform(q, observedRes, observedApp) -
                 DataTransform(q, ValueAt(s.dvCalc, j, NoValue), ValueAt(s.appCalc, j, NoValue)) -
                 shift);
    }
  const int N1 = q;

  // The cross-gradient partner's rows are fitted from its data as the step state keeps
  // them; every other term's from its own.
  if (crossGradientJoint && !PartnerIs(PartnerKind::None))
    AddDataResiduals(partnerObserved, partnerCalculated, residuals, N1);
  for (const JointPlace& place : jointTerms.Layout())
    if (place.term != CrossGradientTerm()) place.term->Residuals(residuals, place.row0);
}

void ResForwardInvers::ReweightData() {
  if (inversionStyle == StyleStatistic) return;
  const int N = std::min(dataRowCount, baseWeights.Length());
  auto factor = [&](int i) {
    return DataFactors && i < DataFactors->Length() ? static_cast<double>(DataFactors->GetValue(i))
                                                    : 1.0;
  };
  std::vector<double> f(static_cast<std::size_t>(N), 1.0), g(static_cast<std::size_t>(N), 1.0);
  std::vector<int> block;
  for (int kind = 0; kind < kRowKinds; ++kind) {
    block.clear();
    for (int i = 0; i < N; ++i)
      if (i < DatumKind.Length() && DatumKind[i] == kind) block.push_back(i);
    if (block.empty()) continue;
    // A residual that is no finite number (a calculated NaN in a row without weight)
    // takes no part, as a zero one: one NaN would turn every sum of the block to NaN.
    auto r = [&](int i) {
      const double v = ValueAt(residuals, i, 0.0);
      return std::isfinite(v) ? v : 0.0;
    };

    if (settings_.RobustSmoothness) {
      int n = 0;
      double sum = 0.0;
      for (const int i : block)
        if (r(i) != 0.0) {
          f[i] = 1.0 / std::sqrt(std::abs(r(i)) + kBalanceFloor);
          sum += f[i];
          ++n;
        }
      for (const int i : block)
        if (r(i) != 0.0) f[i] = n * f[i] / sum;
    }

    if (robustWeights) {
      auto w = [&](int i) { return factor(i) * f[i] * baseWeights[i]; };
      double t1 = 0.0, t2 = 0.0;
      for (const int i : block) {
        t1 += std::sqrt(w(i)) * std::abs(r(i));
        t2 += std::sqrt(std::sqrt(w(i))) * std::sqrt(std::abs(r(i)));
      }
      for (const int i : block) {
        if (r(i) == 0.0) continue;
        const double tau = std::sqrt(w(i)) / std::abs(r(i)) * (t1 / t2);
        if (w(i) > tau) g[i] = tau / w(i);
      }
    }
  }
  if (currentWeights.Length() != N) currentWeights.SetLength(N);
  for (int i = 0; i < N; ++i) currentWeights[i] = factor(i) * f[i] * baseWeights[i] * g[i];
}

}  // namespace qv
