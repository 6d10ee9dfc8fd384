#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/res_forward_invers.h"

// The scaling of the sensitivity columns by their resolution, the weighting of the rows
// with the data weights, the gradient J^T W r, and the first smoothing estimate.
namespace qv {
namespace {

// Resolution modes ("Resolution" menu): 0 "x 1" .. 3 "x 8", 4 "full normed".
constexpr int kFullNormed = 4;
// Bounds of the stored smoothing estimate, and of the automatic start factor.
constexpr double kSmallestEstimate = 0.001;
constexpr double kLargestEstimate = 0.5;
constexpr double kLargestStartFactor = 10.0;

// The factor of a column of squared weighted norm o: sigma^-(1/4), ^-(1/3), ^-(1/2)
// for modes 1, 2, 3 with sigma = sqrt(o); 1 for mode 0 and for an empty column.
double ResolutionFactor(int mode, double o) {
  const double sigma = std::sqrt(o);
  if (sigma == 0.0 || mode <= 0) return 1.0;
  const double exponent = mode == 1 ? 0.25 : mode == 2 ? 1.0 / 3.0 : 0.5;
  return std::pow(sigma, -exponent);
}

// 1 / o^(1/4), 1 for o^(1/4) = 0.
double FullNormFactor(double o) {
  const double root = std::sqrt(std::sqrt(o));
  return root == 0.0 ? 1.0 : 1.0 / root;
}

void SizeVector(TSSEVectorRef& v, int length) {
  if (!v || v->Length() != length) v = std::make_shared<TSSEVector>(length);
  if (length > 0) v->Clear();
}

}  // namespace

void ResForwardInvers::ScaleJacobianColumns() {
  const int P = std::min(parameterCount, JacobianColumns.Length());
  const int N = dataRowCount;
  const int Pm = std::min(cellMap.parameterCells.Length(), P);
  const bool first = IterationNumber <= 1;
  if (first || !gradient || gradient->Length() != P || !weightVector ||
      weightVector->Length() != N) {
    SizeVector(gradient, P);
    SizeVector(rightHandSide, P);
    SizeVector(weightVector, N);
  }
  if (P == 0 || N == 0) return;
  TSSEVector& w = *weightVector;
  for (int l = 0; l < N; ++l)
    w.SetValue(l, static_cast<float>(l < currentWeights.Length() ? currentWeights[l] : 0.0));
  if (!weightedResidual || weightedResidual->Length() != N) {
    weightedResidual = std::make_shared<TSSEVector>(N);
    weightedResidual->Clear();
  }
  // Without data factors (no BuildDataWeights) every row counts fully.
  TSSEVector ones;
  const bool withFactors = DataFactors && DataFactors->Length() == N;
  if (!withFactors) {
    ones.SetSize(N);
    for (int l = 0; l < N; ++l) ones.SetValue(l, 1.0f);
  }
  const TSSEVector& factors = withFactors ? *DataFactors : ones;

  const int mode = settings_.ResolutionMode;
  if (first || ParamScale.Length() != P) {
    columnNorms = arofdoubleM(P);
    ParamScale = arofdoubleM(P, 1.0);
    arofdoubleM& o = columnNorms;
    arofdoubleM& s = ParamScale;
    if (mode == kFullNormed) {
      for (int k = 0; k < P; ++k) {
        o[k] = WeightedSquareSum(*JacobianColumns[k], factors);
        s[k] = FullNormFactor(o[k]);
      }
      // Rows normalised too, on this first iteration only (w and r~ are rebuilt later).
      for (int l = 0; l < N; ++l) {
        double sum = 0.0;
        for (int k = 0; k < P; ++k) {
          const double v = JacobianColumns[k]->GetValue(l);
          sum += v * v;
        }
        const double u = FullNormFactor(sum);
        weightedResidual->SetValue(l, static_cast<float>(weightedResidual->GetValue(l) * u));
        w.SetValue(l, static_cast<float>(w.GetValue(l) * u));
      }
    } else {
      for (int k = 0; k < Pm; ++k) {
        o[k] = WeightedSquareSum(*JacobianColumns[k], factors);
        s[k] = ResolutionFactor(mode, o[k]);
      }
      const JointTerm* partner = crossGradientJoint ? CrossGradientTerm() : nullptr;
      const int partnerMode = partner ? partner->ColumnScaleMode(mode) : -1;
      if (partnerMode >= 0) {
        for (int k = 0; k < Pm && Pm + k < P; ++k) {
          o[Pm + k] = WeightedSquareSum(*JacobianColumns[Pm + k], factors);
          s[Pm + k] = ResolutionFactor(partnerMode, o[Pm + k]);
        }
      }
      if (settings_.MTJoint && settings_.MTStaticShifts)
        for (int i = std::max(firstMTStaticShift, 0); i < P; ++i) {
          o[i] = WeightedSquareSum(*JacobianColumns[i], factors);
          s[i] = o[i] == 0.0 ? 1.0 : FullNormFactor(o[i]);
        }
      if (partnerMode >= 0 && Pm > 0) {
        // The partner's scaled columns as strong, in the geometric mean, as the main ones.
        double a = 0.0, b = 0.0;
        for (int k = 0; k < Pm; ++k)
          if (o[k] > 0.0) a += std::log(o[k] * s[k] * s[k]);
        for (int k = Pm; k < std::min(2 * Pm, P); ++k)
          if (o[k] > 0.0) b += std::log(o[k] * s[k] * s[k]);
        const double balance = std::pow(std::exp(a / Pm) / std::exp(b / Pm), 0.25);
        for (int k = Pm; k < std::min(2 * Pm, P); ++k) s[k] *= balance;
      }
    }
    EstimateInitialSmoothing(Pm);
  }

  for (int k = 0; k < P; ++k) {
    TSSEVector& column = *JacobianColumns[k];
    column.Scale(static_cast<float>(ParamScale[k]));
    column.Mul(w);
    gradient->SetValue(k, column.Dot(*weightedResidual));
  }
}

void ResForwardInvers::EstimateInitialSmoothing(int mainParameters) {
  const int Pm = mainParameters;
  // A water layer's first parameter is the water: it does not count.
  const int k0 = waterLevel != NoValue ? 1 : 0;
  double t = 0.0;
  for (int k = k0; k < Pm; ++k) {
    columnNorms[k] *= ParamScale[k] * ParamScale[k];
    if (columnNorms[k] > 0.0) t += columnNorms[k];
  }
  // The size of the regularisation: the squared link weights of the flatness filter in
  // the styles that build it, the parameter count in the others.
  const bool filterStyle = inversionStyle == StyleSmoothness || inversionStyle == StyleOccam ||
                           inversionStyle == StyleFocused;
  double s = filterStyle ? 0.0 : Pm;
  if (filterStyle)
    for (const arFilterLink& row : FlatnessFilter)
      for (const FilterLink& link : row) s += link.Weight * link.Weight;
  double estimate = std::sqrt(t) / std::sqrt(s);
  // Neither sensitivity nor regularisation (0 / 0): the smallest estimate.
  if (std::isnan(estimate)) estimate = kSmallestEstimate;
  InitialSmoothing = std::min(kLargestEstimate, std::max(kSmallestEstimate, estimate));
  if (lineSearch) return;
  if (settings_.CheckBox4) {
    settings_.CheckBox4 = false;
    const double P = parameterCount, N = dataRowCount;
    damping = std::min(kLargestStartFactor, std::sqrt(P / N) * estimate);
    workingSmoothing = std::min(kLargestStartFactor, estimate);
    searchStartFactor = true;
    host_->AutomaticSmoothingFound(damping);
  } else if (estimate / 100.0 > workingSmoothing) {
    workingSmoothing = std::min(kLargestStartFactor, estimate / 100.0);
  }
}

}  // namespace qv
