/*
 * Computes the model step of an inversion iteration with Krylov solvers, and the gradient and
 * search direction of a nonlinear conjugate gradient method. BiCGStabNormalSolve works on the
 * stored SensitivityMatrix, while TruncatedPCG and TruncatedBiCGStab apply the Gauss-Newton matrix
 * through JacobianProduct and AdjointProduct with ss.Fields. Preconditioning goes through
 * ApplyPreconditioner with ss.TrialSmoothingFactor. For the nonlinear method, ss.Gradient must be
 * set before NLPCGDirection, and KeepNLPCGVectors must save the vectors after it and before the
 * next gradient replaces them.
 */
#include "engines64/engine_solvers.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engines64/engine_flatness.h"
#include "engines64/engine_host.h"
#include "engines64/engine_parameters.h"
#include "engines64/jacobian_products.h"
#include "engines64/regularisation_forms.h"
#include "engines64/single_vectors.h"
#include "engines64/vector_kernels.h"
#include "numeric/number_text.h"

namespace qv::engine64 {
namespace {

// Starting value of the best relative residual, so large that practically any finite first iterate
// replaces the zero start.
constexpr double kStartBest = 1e30;

// a := b + c x.
void Combine(arofsingleM& a, const arofsingleM& b, const arofsingleM& c, double x) {
  // The target may be one of the sources, as in the update of p in TruncatedPCG: with equal
  // lengths nothing is reallocated, and every element is read before it is written.
  const int n = b.Length();
  if (a.Length() != n) a = arofsingleM(n);
  const float f = static_cast<float>(x);
  for (int i = 0; i < n; ++i) a[i] = b[i] + f * c[i];
}

void Yield() {
  std::this_thread::sleep_for(std::chrono::milliseconds(0));
}

void IncompleteGNLine(const EngineState& st, const SolveState& ss, double percent) {
  if (!ss.Out) return;
  PrintStatus(*ss.Out, "Incomplete GN " + FormatValue(percent, 0, true) + "% Iter " +
                           std::to_string(st.IterationNumber));
  Yield();
}

ParamOperator Preconditioner(const EngineState& st, const SolveState& ss) {
  // The smoothing factor is copied when the operator is made, but the state is held by reference
  // and must outlive the operator.
  const double lambda = ss.TrialSmoothingFactor;
  return [&st, lambda](const arofsingleM& r, arofsingleM& z) {
    ApplyPreconditioner(st, r, z, lambda);
  };
}

}  // namespace

// The residual of BiCGStab can rise between iterations, so the iterate with the smallest one is
// returned instead of the last.
void BiCGStabBest(const ParamOperator& apply, const ParamOperator& precondition,
                  const arofsingleM& b, arofsingleM& x, int maxIterations) {
  const int n = b.Length();
  x = arofsingleM(n);
  const double bb = SumSquaresSingles(b);
  // A zero right side has the solution 0, and bb is the divisor of the relative residual below.
  if (n == 0 || bb == 0.0) return;
  auto inverse = [&](const arofsingleM& v, arofsingleM& out) {
    if (precondition)
      precondition(v, out);
    else
      out = CopySingles(v);
  };
  arofsingleM r = CopySingles(b), rHat = CopySingles(b), best = CopySingles(x);
  arofsingleM p, pHat, v, s, sHat, t, rNew;
  double bestRho = kStartBest;
  for (int i = 0; i < maxIterations;) {
    if (i == 0) p = CopySingles(r);
    ++i;
    // The preconditioner acts on the directions, and x is advanced with the preconditioned ones.
    // The residual therefore remains that of the original system, and the stops measure it
    // directly.
    inverse(p, pHat);
    apply(pHat, v);
    const double rr = DotSingles(r, rHat);
    const double alpha = rr / DotSingles(v, rHat);
    Combine(s, r, v, -alpha);
    inverse(s, sHat);
    apply(sHat, t);
    // t vanishes only with s: the half step solved the system, and 0 / 0 would turn the
    // solved iterate into NaN.
    const double tt = DotSingles(t, t);
    const double omega = tt == 0.0 ? 0.0 : DotSingles(t, s) / tt;
    AxpySingles(x, pHat, static_cast<float>(alpha));
    AxpySingles(x, sHat, static_cast<float>(omega));
    Combine(rNew, s, t, -omega);
    // After an exact half step omega is 0 and beta is not finite; rNew is 0 too, so the loop ends
    // at rho == 0 before p is used again.
    const double beta = (DotSingles(rNew, rHat) / rr) * alpha / omega;
    for (int k = 0; k < n; ++k)
      p[k] = rNew[k] + static_cast<float>(beta) * (p[k] - static_cast<float>(omega) * v[k]);
    const double rho = SumSquaresSingles(rNew) / bb;
    // Leaving before best is touched keeps the last good iterate, or the zero start if the first
    // pass already fails.
    if (std::isnan(rho)) break;
    if (rho < bestRho || i == 1) {
      best = CopySingles(x);
      bestRho = rho;
    }
    if (rho == 0.0) break;
    // rho is a ratio of squares: 0.001 means a residual of about 3.2 % of b, 1e-5 about 0.32 %. At
    // least 6 iterations are made with a preconditioner and 16 without.
    if (precondition ? (rho < 0.001 && i > 5) : (rho < 1e-5 && i > 15)) break;
    r = rNew;
  }
  x = best;
}

// The product is formed from right to left without building the normal matrix: r is the data-space
// image of the scaled x, then each parameter's row of SensitivityMatrix is multiplied with r, and
// the smoothing part is added last.
void NormalOperator(const EngineState& st, const SolveState& ss, const arofsingleM& x,
                    arofsingleM& y) {
  const int P = st.ParamCount;
  const int N = st.SensitivityMatrix.Length() > 0 ? st.SensitivityMatrix[0].Length() : 0;
  // Column scaling applies only when there is one scale per parameter; otherwise x is used as it
  // is.
  const bool scaled = st.LimitsScaling && st.ColumnScale.Length() == P;
  arofsingleM z = CopySingles(x);
  if (scaled) MulSingles(z, st.ColumnScale);
  arofsingleM r(N);
  for (int p = 0; p < P && p < st.SensitivityMatrix.Length(); ++p)
    if (z[p] != 0.0f) AxpySingles(r, st.SensitivityMatrix[p], z[p]);
  y = arofsingleM(P);
  for (int p = 0; p < P && p < st.SensitivityMatrix.Length(); ++p)
    y[p] = DotSingles(st.SensitivityMatrix[p], r);
  arofsingleM w;
  ApplyFlatnessScaled(st, z, ss.TrialSmoothingFactor, w);
  for (int p = 0; p < P; ++p) {
    if (scaled) {
      y[p] = static_cast<float>(double(st.ColumnScale[p]) * y[p] + double(w[p]) / st.ColumnScale[p]);
    } else {
      y[p] += w[p];
    }
  }
}

void BiCGStabNormalSolve(const EngineState& st, const SolveState& ss, const arofsingleM& b,
                         arofsingleM& x, int maxIterations) {
  const ParamOperator apply = [&](const arofsingleM& v, arofsingleM& out) {
    NormalOperator(st, ss, v, out);
  };
  // An empty operator stands for no preconditioning and also selects the stricter stop in
  // BiCGStabBest.
  BiCGStabBest(apply, st.Preconditioned ? Preconditioner(st, ss) : ParamOperator(), b, x,
               maxIterations);
}

// y = lambda W x + J^T (J x), where W is the flatness operator, or the identity when SmoothnessOn
// is off. The data-space vector d lies between the two products.
void GaussNewtonOperator(EngineState& st, SolveState& ss, const arofsingleM& x, arofsingleM& y) {
  arofsingleM w;
  ApplyFlatness(st, x, w);
  arofdoubleM xd = SinglesToDoubles(x), d, g;
  JacobianProduct(st, *ss.Fields, xd, d);
  AdjointProduct(st, *ss.Fields, d, g);
  const int P = x.Length();
  y = arofsingleM(P);
  const double lambda = st.SmoothingFactor;
  for (int p = 0; p < P; ++p)
    y[p] = static_cast<float>(lambda * (st.SmoothnessOn ? double(w[p]) : double(x[p])) + g[p]);
}

void GaussNewtonRightSide(EngineState& st, SolveState& ss, const arofdoubleM& r, arofsingleM& q,
                          double lambda) {
  arofdoubleM v = CopyDoubles(r), g;
  AdjointProduct(st, *ss.Fields, v, g);
  q = DoublesToSingles(g);
  // RoughModel must already belong to the current model (ModelTermGradient). With InversionStyle 0
  // or without smoothness the right side is the data part alone.
  if (st.InversionStyle != 0 && st.SmoothnessOn)
    for (int p = 0; p < q.Length() && p < st.RoughModel.Length(); ++p)
      q[p] = static_cast<float>(q[p] - lambda * st.RoughModel[p]);
}

// Conjugate gradients cut off after `count` steps, starting from x = 0. The count is tested at the
// end of a pass, so a pass is begun whatever its value.
void TruncatedPCG(EngineState& st, SolveState& ss, arofsingleM& x, int count, double lambda) {
  x = arofsingleM(st.ParamCount);
  arofsingleM b;
  // The residual in single precision, as the solver takes it.
  arofdoubleM residual = SinglesToDoubles(DoublesToSingles(ss.Residual));
  GaussNewtonRightSide(st, ss, residual, b, lambda);
  const ParamOperator inverse = Preconditioner(st, ss);
  arofsingleM r = CopySingles(b), z, p, q;
  inverse(r, z);
  p = CopySingles(z);
  if (SumSquaresSingles(b) == 0.0f) return;
  double c = DotSingles(r, z);
  if (std::isnan(c)) return;
  for (int i = 0;; ++i) {
    GaussNewtonOperator(st, ss, p, q);
    const double e = DotSingles(q, p);
    // e is the curvature along p and divides the step length c / e; at 0 there is no step to take
    // and x stays as it is.
    if (e == 0.0) break;
    AxpySingles(x, p, static_cast<float>(c / e));
    // x is the whole step so far, which is what WriteModelUpdate adds to the starting grid.
    if (ss.Out) WriteModelUpdate(st, x, *ss.Out);
    AxpySingles(r, q, static_cast<float>(-c / e));
    inverse(r, z);
    const double f = DotSingles(r, z);
    if (std::isnan(f)) break;
    // The new direction is z plus f / c times the old one; c must still be the product of the
    // previous pass here and takes the new value only at the end.
    Combine(p, z, p, f / c);
    IncompleteGNLine(st, ss, (i + 1.0) / count * 100.0);
    // A stop is honoured after x has been advanced, so x holds complete steps only.
    st.StopFlag = StopRequested(st);
    if (i + 1 >= count || st.StopFlag) break;
    c = f;
  }
}

void TruncatedBiCGStab(EngineState& st, SolveState& ss, arofsingleM& x, int count,
                       double lambda) {
  const int P = st.ParamCount;
  x = arofsingleM(P);
  arofsingleM b;
  arofdoubleM residual = SinglesToDoubles(DoublesToSingles(ss.Residual));
  GaussNewtonRightSide(st, ss, residual, b, lambda);
  const double bb = SumSquaresSingles(b);
  if (bb == 0.0) return;
  const ParamOperator inverse = Preconditioner(st, ss);
  arofsingleM r = CopySingles(b), rHat = CopySingles(b), best = CopySingles(x);
  arofsingleM v(P), p(P), y, z, s, t, rNew;
  // With these ones and with p and v at 0, the first pass reduces to p = r without a case of its
  // own.
  double bestRho = kStartBest, rhoOld = 1.0, alpha = 1.0, omega = 1.0;
  for (int i = 1; i <= count; ++i) {
    const double rho = DotSingles(rHat, r);
    // Both values divide in beta; when either is 0 the recurrence cannot go on, and the best
    // iterate so far is returned.
    if (rhoOld == 0.0 || omega == 0.0) break;
    const double beta = (rho / rhoOld) * (alpha / omega);
    for (int k = 0; k < P; ++k)
      p[k] = static_cast<float>(r[k] + beta * p[k] - beta * omega * v[k]);
    inverse(p, y);
    GaussNewtonOperator(st, ss, y, v);
    const double d = DotSingles(rHat, v);
    if (d == 0.0) break;
    alpha = rho / d;
    Combine(s, r, v, -alpha);
    inverse(s, z);
    GaussNewtonOperator(st, ss, z, t);
    const double tt = DotSingles(t, t);
    if (tt == 0.0) break;
    omega = DotSingles(t, s) / tt;
    Combine(rNew, s, t, -omega);
    AxpySingles(x, y, static_cast<float>(alpha));
    AxpySingles(x, z, static_cast<float>(omega));
    // The iterate that meets the absolute stop is the best one so far: it is kept before
    // the loop ends on it.
    const double rr = SumSquaresSingles(rNew);
    if (rr / bb < bestRho) {
      best = CopySingles(x);
      bestRho = rr / bb;
    }
    if (rr / P < 1e-13) break;
    if (omega == 0.0) break;
    r = rNew;
    IncompleteGNLine(st, ss, static_cast<double>(i) / count * 100.0);
    rhoOld = rho;
  }
  x = best;
}

// The caller's gradient step needs this product of the residual; it changes with the residual and
// must then be formed again.
void PrepareNLPCG(EngineState& st, SolveState& ss) {
  AdjointProduct(st, *ss.Fields, ss.Residual, ss.NLDataGradient);
}

void NLPCGGradient(const EngineState& st, double lambda, const arofdoubleM& g, arofsingleM& out) {
  const int P = g.Length();
  out = arofsingleM(P);
  const bool model = st.InversionStyle != 0 && st.InversionStyle != 2;
  for (int p = 0; p < P; ++p) {
    const double rough = model && p < st.RoughModel.Length() ? st.RoughModel[p] : 0.0;
    // The derivative of the squared terms, hence the factors 2. The data part enters with a minus:
    // lambda 0.1, rough 3 and g 0.5 give 0.6 - 1.0 = -0.4.
    out[p] = static_cast<float>(2.0 * lambda * rough - 2.0 * g[p]);
  }
}

void NLPCGDirection(const EngineState& st, SolveState& ss, int n) {
  ApplyPreconditioner(st, ss.Gradient, ss.PrecGradient, ss.TrialSmoothingFactor);
  const arofsingleM& s = ss.PrecGradient;
  const int P = s.Length();
  arofsingleM negative(P);
  for (int k = 0; k < P; ++k) negative[k] = -s[k];
  // The first iteration, or a changed number of parameters, has no usable previous direction and
  // starts along the negative preconditioned gradient.
  if (n <= 1 || ss.PrevDirection.Length() != P) {
    ss.RestartIteration = 1;
    ss.Direction = negative;
    return;
  }
  arofsingleM y(P);
  for (int k = 0; k < P; ++k) y[k] = s[k] - ss.PrevPrecGradient[k];
  // The Polak-Ribiere factor in its preconditioned form. It needs the previous vectors from
  // KeepNLPCGVectors, and becomes 0 when the preconditioned gradient has not changed.
  const double beta = DotSingles(ss.Gradient, y) / DotSingles(ss.PrevGradient, ss.PrevPrecGradient);
  ss.Direction = arofsingleM(P);
  for (int k = 0; k < P; ++k)
    ss.Direction[k] = static_cast<float>(beta * ss.PrevDirection[k] - s[k]);
  if (n - ss.RestartIteration > 3) {
    if (0.8 * DotSingles(s, s) < std::abs(DotSingles(s, ss.PrevPrecGradient)))
      ss.RestartIteration = n;
    ss.Direction = negative;
  }
}

void KeepNLPCGVectors(SolveState& ss) {
  ss.PrevGradient = CopySingles(ss.Gradient);
  ss.PrevPrecGradient = CopySingles(ss.PrecGradient);
  ss.PrevDirection = CopySingles(ss.Direction);
}

}  // namespace qv::engine64
