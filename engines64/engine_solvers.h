#pragma once

#include <functional>

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// The iterative solvers of the regularised Gauss-Newton equations (J^T J + lambda R) dm = b
// of the resistivity engine, by SolverMode: 0 BiCGStab over the stored sensitivity rows
// keeping the best iterate; 1 truncated preconditioned conjugate gradients and 2
// truncated BiCGStab over the matrix-free Jacobian products; 3 the gradient and the
// Polak-Ribiere direction of nonlinear conjugate gradients. All vectors are single
// precision over the parameters; inner products are summed in single precision (four
// lanes), their ratios in double.
namespace qv::engine64 {

// y := A x on parameter vectors.
using ParamOperator = std::function<void(const arofsingleM& x, arofsingleM& y)>;

// Right-preconditioned BiCGStab from x = 0 that returns the iterate of the smallest
// relative residual |r|^2 / |b|^2 (not the last one). precondition may be empty (the
// identity). Stops at a NaN residual, or once the relative residual is below 0.001 after
// more than 5 steps (preconditioned) or below 1e-5 after more than 15 steps (not).
void BiCGStabBest(const ParamOperator& apply, const ParamOperator& precondition,
                  const arofsingleM& b, arofsingleM& x, int maxIterations);

// The mode-0 operator: the stored sensitivity rows twice (J^T J x) plus the scaled
// flatness operator with TrialSmoothingFactor; with LimitsScaling in the column scaling.
void NormalOperator(const EngineState& st, const SolveState& ss, const arofsingleM& x,
                    arofsingleM& y);
// BiCGStabBest with NormalOperator, preconditioned by the band preconditioner when
// Preconditioned is set.
void BiCGStabNormalSolve(const EngineState& st, const SolveState& ss, const arofsingleM& b,
                         arofsingleM& x, int maxIterations);

// y := (J^T J + SmoothingFactor R) x with the matrix-free products.
void GaussNewtonOperator(EngineState& st, SolveState& ss, const arofsingleM& x, arofsingleM& y);
// q := J^T r, less lambda RoughModel with a model term.
void GaussNewtonRightSide(EngineState& st, SolveState& ss, const arofdoubleM& r, arofsingleM& q,
                          double lambda);

// Mode 1: `count` steps of preconditioned conjugate gradients; the model after every step
// goes to "resp.bin" ("[[mupdate]") with a progress line; ends on a stop request.
void TruncatedPCG(EngineState& st, SolveState& ss, arofsingleM& x, int count, double lambda);
// Mode 2: `count` steps of preconditioned BiCGStab, the best iterate.
void TruncatedBiCGStab(EngineState& st, SolveState& ss, arofsingleM& x, int count,
                       double lambda);

// Mode 3: the data part of the gradient, J^T Residual (Residual is scaled in place).
void PrepareNLPCG(EngineState& st, SolveState& ss);
// out := 2 lambda RoughModel - 2 g (with a model term), else -2 g.
void NLPCGGradient(const EngineState& st, double lambda, const arofdoubleM& g, arofsingleM& out);
// Direction of iteration n from Gradient: the negative preconditioned gradient at a
// restart, else Polak-Ribiere; a restart on the first iteration and, more than 3
// iterations after the last, when the preconditioned gradients are far from orthogonal.
void NLPCGDirection(const EngineState& st, SolveState& ss, int n);
// Keeps the gradient, its preconditioned form and the direction for the next iteration.
void KeepNLPCGVectors(SolveState& ss);

}  // namespace qv::engine64
