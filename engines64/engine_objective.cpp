#include "engines64/engine_objective.h"

#include <algorithm>
#include <cmath>

#include "engines64/engine_parameters.h"
#include "numeric/relative_misfit.h"

namespace qv::engine64 {
namespace {

bool Focusing(const EngineState& st) {
  return st.InversionStyle == 4 && st.SmoothnessNorm == 0;
}

// The model whose neighbour differences give the focusing factors.
double FocusingValue(const EngineState& st, int k, bool trial) {
  if (st.IRLSUseModel != 0) return st.IRLSModel[k];
  return trial && st.SmoothingTrial ? st.IterationStartModel[k] : st.ModelVector[k];
}

double Dm(const EngineState& st, int k) {
  const double m0 = k < st.ReferenceVector.Length() ? st.ReferenceVector[k] : 0.0;
  return st.ModelVector[k] - m0;
}

// The row value of parameter k: -sum w f dm_n, plus dm_k (sum w f + diagonal) when the
// filter has no diagonal entries of its own.
double RowValue(const EngineState& st, int k, bool trial, double diagonal) {
  const bool focusing = Focusing(st);
  double sum = 0.0, weights = 0.0;
  for (const filtpoint& e : st.FlatnessFilter[k]) {
    double wf = e.Weight;
    if (focusing)
      wf *= FocusingFactor(FocusingValue(st, e.Col, trial) - FocusingValue(st, k, trial),
                           st.IRLSEpsilon);
    sum -= wf * Dm(st, e.Col);
    weights += wf;
  }
  if (st.SmoothnessNorm == 0) sum += Dm(st, k) * (weights + diagonal);
  return sum;
}

}  // namespace

double FocusingFactor(double d, double eps) {
  return std::pow(eps / (d * d + eps), kFocusingExponent);
}

double CalcObjective(const EngineState& st, bool smooth) {
  double data = 0.0;
  int n = 0;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j, ++n) {
      // A datum without weight adds nothing, also when its value is not finite.
      if (st.CurrentWeights[n] == 0.0) continue;
      const double c = DataTransform(st, n, s.CalcApparent[j], s.CalcApparent[j]);
      const double o = DataTransform(st, n, s.ObsApparent[j], s.ObsApparent[j]);
      const double r = (c - o) * st.CurrentWeights[n];
      data += r * r;
    }
  if (n > 0) data /= n;
  if (!smooth) return data;
  const int rows = std::min(st.ModelParamCount, st.FlatnessFilter.Length());
  double model = 0.0;
  for (int k = 0; k < rows; ++k) {
    const double r = RowValue(st, k, true, 0.0);
    model += r * r;
  }
  if (st.ModelParamCount > 0) model = st.SmoothingFactor * model / st.ModelParamCount;
  return data + model;
}

double RelativeDataMisfit(const EngineState& st) {
  double sum = 0.0;
  int count = 0, d = 0;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j, ++d) {
      const bool active = j < s.Receivers.Length() && s.Receivers[j].Active;
      const bool taken = d >= st.ActiveData.Length() || st.ActiveData[d];
      if (!active || !taken || s.ObsApparent[j] == NoValue) continue;
      // A reading that is not a finite number is left out of the run, and so of its misfit.
      const double weight = j < s.Weights.Length() ? s.Weights[j] : 1.0;
      const double misfit = RelativeMisfit(s.ObsApparent[j], s.CalcApparent[j]) * weight;
      if (!std::isfinite(misfit)) continue;
      sum += misfit;
      ++count;
    }
  return count > 0 ? sum / count * 100.0 : NoValue;
}

void ModelTermGradient(EngineState& st) {
  st.RoughModel = arofsingleM(st.ParamCount);
  const int rows = std::min(st.ParamCount, st.FlatnessFilter.Length());
  for (int k = 0; k < rows; ++k)
    st.RoughModel[k] = static_cast<float>(RowValue(st, k, false, kSmallnessWeight));
}

}  // namespace qv::engine64
