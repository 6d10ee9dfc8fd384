#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"

// The regularised normal equations, given only by their product with a vector: the
// data term from the stored (scaled and weighted) Jacobian columns, the coupling terms,
// the model term or a plain damping, and the static-shift damping; and their solution.
namespace qv {
namespace {

double EntryOr(const arofdoubleM& values, int i, double missing) {
  return i >= 0 && i < values.Length() ? values[i] : missing;
}

}  // namespace

bool ResForwardInvers::ModelTermOn() const {
  return inversionStyle != StyleMarquardt && inversionStyle != StyleBlocks &&
         inversionStyle != StyleStatistic;
}

bool ResForwardInvers::ShiftColumnsInUse() const {
  const bool mtShifts = settings_.MTJoint && settings_.MTStaticShifts;
  return (staticShiftMode != 0 || mtShifts) && firstStaticShift >= 0 &&
         firstStaticShift < parameterCount;
}

void ResForwardInvers::JacobianProduct(const TSSEVector& x, const arofdoubleM& scale) {
  const int P = std::min(x.Length(), JacobianColumns.Length());
  const int N = dataRowCount;
  // The columns are summed in a fixed number of blocks whatever the number of threads,
  // and the blocks in order, so the product (and the inversion) comes out the same on
  // one thread and on many.
  constexpr int kBlocks = 32;
  const int blocks = std::clamp(P, 1, kBlocks);
  if (ThreadVectors.Length() != blocks) ThreadVectors = arTSSEVector(blocks);
  for (TSSEVectorRef& v : ThreadVectors) {
    if (!v || v->Length() != N) v = std::make_shared<TSSEVector>(N);
    if (N > 0) v->Clear();
  }
  if (N == 0) return;
  RunParallel(TaskJacobianProduct, blocks, [&](int first, int last, int) {
    for (int b = first; b <= last; ++b) {
      TSSEVector& t = *ThreadVectors[b];
      const int begin = static_cast<int>(static_cast<long long>(P) * b / blocks);
      const int end = static_cast<int>(static_cast<long long>(P) * (b + 1) / blocks);
      for (int p = begin; p < end; ++p) {
        const float a = static_cast<float>(x.GetValue(p) * EntryOr(scale, p, 1.0));
        if (a != 0.0f) t.AddScaled(*JacobianColumns[p], a);
      }
    }
  });
  TSSEVector& t = *ThreadVectors[0];
  for (int i = 1; i < blocks; ++i) t.Add(*ThreadVectors[i]);
}

void ResForwardInvers::JacobianTransposeProduct(const TSSEVector& t, TSSEVector& y,
                                                const arofdoubleM& scale) {
  const int P = std::min(y.Length(), JacobianColumns.Length());
  y.Clear();
  if (dataRowCount == 0) return;
  RunParallel(TaskJacobianTransposeProduct, P, [&](int first, int last, int) {
    for (int p = first; p <= last; ++p)
      y.SetValue(p, static_cast<float>(EntryOr(scale, p, 1.0) * JacobianColumns[p]->Dot(t)));
  });
}

void ResForwardInvers::ApplySystem(const TSSEVector& x, TSSEVector& y, double lambda) {
  // Data term S J^T J S x, S = diag(BoundScale) under bounded transforms.
  const arofdoubleM none;
  const arofdoubleM& s = transforms.BoundedInversion ? BoundScale : none;
  JacobianProduct(x, s);
  if (dataRowCount > 0) {
    JacobianTransposeProduct(*ThreadVectors[0], y, s);
  } else {
    y.Clear();
  }

  if (crossGradientJoint || ImageGuidedJoint)
    ApplyCrossGradientTerm(x, y, settings_.CrossGradientWeight);
  if (settings_.LayeredTerm) ApplyLayeredTerm(x, y, settings_.LayeredTermWeight);

  // Model term, or a plain damping of the model parameters; the shift parameters are
  // damped twice as strongly.
  const int s0 = ShiftColumnsInUse() ? firstStaticShift : x.Length();
  if (ModelTermOn()) {
    ApplyModelTerm(modelVector, x, y, lambda);
  } else {
    for (int i = 0; i < std::min(s0, x.Length()); ++i)
      y.SetValue(i, static_cast<float>(y.GetValue(i) + lambda * x.GetValue(i)));
  }
  for (int i = s0; i < x.Length(); ++i)
    y.SetValue(i, static_cast<float>(y.GetValue(i) + 2.0 * lambda * x.GetValue(i)));
}

namespace {

// y += w D C^T C D x with D = diag(ParamScale BoundScale): C D x scattered into the
// coupling rows, then gathered back per parameter.
void ApplyCoupling(const ResForwardInvers& calc, const CouplingOperator& op, const TSSEVector& x,
                   TSSEVector& y, double w) {
  const int rows = op.values.Length();
  const int P = std::min(x.Length(), op.columns.Length());
  if (rows == 0 || P == 0) return;
  const bool bounded = calc.transforms.BoundedInversion;
  auto d = [&](int p) {
    return EntryOr(calc.ParamScale, p, 1.0) * (bounded ? EntryOr(calc.BoundScale, p, 1.0) : 1.0);
  };
  std::vector<double> u(static_cast<std::size_t>(rows), 0.0);
  for (int p = 0; p < P; ++p) {
    const double z = d(p) * x.GetValue(p);
    if (z == 0.0) continue;
    for (const CouplingEntry& e : op.columns[p])
      if (e.row >= 0 && e.row < rows) u[static_cast<std::size_t>(e.row)] += e.coefficient * z;
  }
  for (int p = 0; p < P; ++p) {
    double sum = 0.0;
    for (const CouplingEntry& e : op.columns[p])
      if (e.row >= 0 && e.row < rows) sum += e.coefficient * u[static_cast<std::size_t>(e.row)];
    if (sum != 0.0) y.SetValue(p, static_cast<float>(y.GetValue(p) + w * d(p) * sum));
  }
}

void CouplingGradient(const ResForwardInvers& calc, const CouplingOperator& op, bool on,
                      const arofdoubleM& c, arofdoubleM& g) {
  const int P = calc.parameterCount;
  g = arofdoubleM(P);
  if (!on) return;
  for (int i = 0; i < std::min(P, op.columns.Length()); ++i) {
    double sum = 0.0;
    for (const CouplingEntry& e : op.columns[i]) sum += e.coefficient * EntryOr(c, e.row, 0.0);
    g[i] = EntryOr(calc.ParamScale, i, 1.0) * sum;
  }
}

}  // namespace

void ResForwardInvers::ApplyCrossGradientTerm(const TSSEVector& x, TSSEVector& y, double w) {
  if (!crossGradientJoint && !ImageGuidedJoint) return;
  ApplyCoupling(*this, crossGradientOperator, x, y, w);
}

void ResForwardInvers::ApplyLayeredTerm(const TSSEVector& x, TSSEVector& y, double w) {
  if (!settings_.LayeredTerm) return;
  ApplyCoupling(*this, layeredOperator, x, y, w);
}

void ResForwardInvers::CrossGradientGradient(const arofdoubleM& c, arofdoubleM& g) const {
  CouplingGradient(*this, crossGradientOperator, crossGradientJoint || ImageGuidedJoint, c, g);
}

void ResForwardInvers::LayeredTermGradient(const arofdoubleM& c, arofdoubleM& g) const {
  CouplingGradient(*this, layeredOperator, settings_.LayeredTerm, c, g);
}

void ResForwardInvers::BiCGStabSolve(const TSSEVector& b, int maxIterations,
                                     arofdoubleM& solution) {
  const double lambda = appliedSmoothing;
  qv::BiCGStabSolve([&](const TSSEVector& x, TSSEVector& y) { ApplySystem(x, y, lambda); }, b,
                    maxIterations, solverWork, solution);
  // A zero update that solved nothing must not pass for a converged step.
  bool finite = !solverWork.brokeDownAtOnce;
  for (int i = 0; finite && i < solution.Length(); ++i) finite = std::isfinite(solution[i]);
  if (!finite && busy)
    FailRun("The system of equations of iteration " + std::to_string(IterationNumber) +
            " holds values that are not finite numbers (in the sensitivities or the data)");
  host_->ProcessMessages();
}

void ResForwardInvers::SolveSystem(const TSSEVector& b, arofdoubleM& solution) {
  BiCGStabSolve(b, 50, solution);
}

}  // namespace qv
