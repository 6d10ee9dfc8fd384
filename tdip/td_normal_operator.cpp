#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

namespace qv {

void ResForwardInversTD::NormalOperator(const TSSEVector& x, TSSEVector& y, double lambda) {
  const int params = std::min(ParamCount, TDRowVectors.Length());
  const bool weighted = TDLimitBased && TDRowWeights.Length() >= params;
  auto rowWeight = [&](int k) { return weighted ? TDRowWeights[k] : 1.0; };
  if (params > 0 && TDRowVectors[0]) {
    PreparePartialVectors(TDRowVectors[0]->Length());
    if (!TDProductVector || TDProductVector->Length() != params)
      TDProductVector = std::make_shared<TSSEVector>(params);
    TDProductVector->Clear();
    for (int k = 0; k < params; ++k) TDProductVector->SetValue(k, x.GetValue(k));
    const bool saved = TDLimitBased;
    TDLimitBased = weighted;
    RunParallelTD(TDTaskRowAccumulate, params);
    SumPartialVectors();
    TDProductVector->Clear();
    RunParallelTD(TDTaskRowDot, params);
    TDLimitBased = saved;
    for (int k = 0; k < params; ++k) y.SetValue(k, TDProductVector->GetValue(k));
  }
  if (CouplingActive) {
    int rows = 0;
    for (const TDCouplingList& list : CrossGradColumns)
      for (const TDCouplingEntry& e : list) rows = std::max(rows, e.Index + 1);
    std::vector<double> z(rows, 0.0);
    const int n = std::min(params, static_cast<int>(CrossGradColumns.size()));
    for (int i = 0; i < n; ++i)
      for (const TDCouplingEntry& e : CrossGradColumns[i])
        z[e.Index] += x.GetValue(i) * e.Value * rowWeight(i);
    for (int i = 0; i < n; ++i) {
      double add = 0.0;
      for (const TDCouplingEntry& e : CrossGradColumns[i])
        add += e.Value * rowWeight(i) * z[e.Index] * PushingFactor;
      y.SetValue(i, static_cast<float>(y.GetValue(i) + add));
    }
  }
  const bool saved = TDLimitBased;
  TDLimitBased = weighted;
  ApplyRegularisation(ModelVector, x, y, lambda);
  TDLimitBased = saved;
}

arofdoubleM ResForwardInversTD::SolveNormalEquations(int maxIterations, const arofdoubleM& b) {
  const double lambda = SmoothingFactor;
  return SolveNormalEquationsTD(
      [this, lambda](const TSSEVector& x, TSSEVector& y) { NormalOperator(x, y, lambda); },
      maxIterations, b, TDIteration);
}

}  // namespace qv
