/*
 * Checks the time-domain solver and the row-times-vector product behind it through their results
 * and iteration counts. The solver sees its matrix only as a callback, so the tests pass small
 * lambdas whose exact behaviour is known and, for the tridiagonal one, count how often they are
 * applied. The product test runs the same data with and without a worker pool and demands equal
 * floats.
 */
#include "engines64/td_solvers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/worker_pool.h"

namespace qv::engine64::td {
namespace {

// A symmetric positive definite tridiagonal operator (a 1D Laplacian plus a shift).
NormalOperatorTD Tridiagonal(int* calls) {
  // The operator writes into y by index and never sizes it, so the caller must pass y with the
  // length of x. For x all ones, an inner row gives 2.5 - 1 - 1 = 0.5 and an end row 1.5.
  return [calls](const arofsingleM& x, arofsingleM& y) {
    ++*calls;
    const int n = x.Length();
    for (int k = 0; k < n; ++k)
      y[k] = 2.5f * x[k] - (k > 0 ? x[k - 1] : 0.0f) - (k + 1 < n ? x[k + 1] : 0.0f);
  };
}

TEST(TimeDomainSolvers, BiCGStabReturnsZerosForAZeroRightSideWithoutIterating) {
  int calls = 0;
  // Wrong length and nonzero content, so the checks below show that the solver both resizes and
  // overwrites the output.
  arofsingleM x(3, 7.0f);
  const BiCGStabResultTD r =
      SolveNormalEquationsTD(Tridiagonal(&calls), arofsingleM(40), x, 70, false);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(x.Length(), 40);
  for (float v : x) EXPECT_EQ(v, 0.0f);
}

TEST(TimeDomainSolvers, BiCGStabRunsPastTwentyIterationsAndSolves) {
  const int n = 40;
  arofsingleM b(n);
  for (int k = 0; k < n; ++k) b[k] = std::sin(0.3f * k) + 1.0f;
  int calls = 0;
  arofsingleM x;
  const BiCGStabResultTD r = SolveNormalEquationsTD(Tridiagonal(&calls), b, x, 70, false);
  EXPECT_GE(r.iterations, 21);
  // Sized beforehand because the operator only assigns elements.
  arofsingleM y(n);
  Tridiagonal (&calls)(x, y);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(y[k], b[k], 1e-3) << k;
  // Preconditioned runs may stop after 6; the limit always holds.
  EXPECT_LE(SolveNormalEquationsTD(Tridiagonal(&calls), b, x, 8, false).iterations, 8);
  EXPECT_LT(SolveNormalEquationsTD(Tridiagonal(&calls), b, x, 70, true).iterations, 21);
}

TEST(TimeDomainSolvers, APreconditionerFromTheRightReachesTheSolutionInFewerSteps) {
  // A diagonal operator of 30 distinct values and its inverse as the preconditioner.
  const int n = 30;
  arofsingleM d(n), b(n);
  for (int k = 0; k < n; ++k) {
    d[k] = 1.0f + static_cast<float>(k * k);
    b[k] = 1.0f + 0.1f * k;
  }
  const NormalOperatorTD diagonal = [&](const arofsingleM& x, arofsingleM& y) {
    for (int k = 0; k < n; ++k) y[k] = d[k] * x[k];
  };
  // Unlike the operator above, this one allocates its output itself.
  const NormalOperatorTD inverse = [&](const arofsingleM& r, arofsingleM& z) {
    z = arofsingleM(n);
    for (int k = 0; k < n; ++k) z[k] = r[k] / d[k];
  };
  arofsingleM x;
  // Operator times preconditioner is the identity here, so a few steps are enough in spite of 30
  // distinct eigenvalues.
  const BiCGStabResultTD r = SolveNormalEquationsTD(diagonal, b, x, 30, true, inverse);
  EXPECT_LE(r.iterations, 3);
  // The tolerance is relative because the solution shrinks with k: at k = 29 it is 3.9 / 842,
  // about 0.0046.
  for (int k = 0; k < n; ++k) EXPECT_NEAR(x[k], b[k] / d[k], 1e-5f * b[k] / d[k]) << k;
}

TEST(TimeDomainSolvers, NormalProductIsTheSameSequentialAndOnThePool) {
  for (int n : {50, 3001}) {
    DynArray<arofsingleM> rows(n);
    arofsingleM r(17);
    for (int j = 0; j < 17; ++j) r[j] = 0.1f * j - 0.7f;
    for (int k = 0; k < n; ++k) {
      rows[k] = arofsingleM(17);
      for (int j = 0; j < 17; ++j) rows[k][j] = std::cos(0.01f * k * j);
    }
    arofsingleM sequential, parallel;
    NormalProductTD(rows, r, sequential, nullptr);
    WorkerPool pool(4);
    NormalProductTD(rows, r, parallel, &pool);
    ASSERT_EQ(parallel.Length(), n);
    // Exact equality holds only if a row's sum does not depend on how the rows are shared out
    // among the workers.
    for (int k = 0; k < n; ++k) ASSERT_EQ(parallel[k], sequential[k]) << k;
    // An independent sum of the last row, which catches an error that both runs have in common.
    double direct = 0;
    for (int j = 0; j < 17; ++j) direct += rows[n - 1][j] * r[j];
    EXPECT_NEAR(sequential[n - 1], direct, 1e-5);
  }
}

}  // namespace
}  // namespace qv::engine64::td
