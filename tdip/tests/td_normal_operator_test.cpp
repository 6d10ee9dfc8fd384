/*
 * Checks the product of the normal matrix with a vector against the same matrix written out
 * densely, then solves with it and multiplies the solution back. FillRows puts each sensitivity
 * both into the object and into a table of doubles, so the expected values do not depend on the
 * object's own arithmetic. The object must be filled before the product is taken, and the solve
 * reuses the same rows, weights and coupling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

// Four parameters, six data: rows J_k (the sensitivity of every datum to parameter k).
void FillRows(ResForwardInversTD& td, std::vector<std::vector<double>>& j) {
  const int params = 4, data = 6;
  td.ParamCount = params;
  td.TDRowVectors.SetLength(params);
  j.assign(params, std::vector<double>(data, 0.0));
  for (int k = 0; k < params; ++k) {
    td.TDRowVectors[k] = std::make_shared<TSSEVector>(data);
    td.TDRowVectors[k]->Clear();
    for (int i = 0; i < data; ++i) {
      // Each row is a mix of sin(1.3 i) and cos(1.3 i), so these four rows have rank 2 at most and
      // their product alone is singular.
      j[k][i] = std::sin(0.7 * k + 1.3 * i + 0.2);
      td.TDRowVectors[k]->SetValue(i, static_cast<float>(j[k][i]));
    }
  }
  td.TDRowWeights = arofdoubleM{1.0, 0.5, 2.0, 0.25};
  // One list per parameter of {row of C, value}: parameter 1 has -2 in row 0 and 0.5 in row 1,
  // parameter 2 has no coupling at all.
  td.CrossGradColumns = {{{0, 1.0}}, {{0, -2.0}, {1, 0.5}}, {}, {{1, 3.0}}};
  td.PushingFactor = 0.7;
}

TEST(TDNormalOperator, MatchesTheDenseNormalMatrixOnAndOffThePool) {
  const double lambda = 0.3;
  for (int threads : {1, 3})
    for (bool limits : {false, true}) {
      ResForwardInversTD td(threads);
      std::vector<std::vector<double>> j;
      FillRows(td, j);
      td.TDLimitBased = limits;
      td.CouplingActive = true;
      td.ModelNorm = 2;  // plain damping
      const double x[4] = {1.0, -0.5, 2.0, 0.25};
      TSSEVector xv(4), yv(4);
      xv.Clear();
      yv.Clear();
      for (int k = 0; k < 4; ++k) xv.SetValue(k, static_cast<float>(x[k]));
      td.NormalOperator(xv, yv, lambda);
      // D (J^T J + p C^T C + lambda) D, D the row weights with limits, else I.
      double c[2][4] = {{1.0, -2.0, 0.0, 0.0}, {0.0, 0.5, 0.0, 3.0}};
      for (int k = 0; k < 4; ++k) {
        const double dk = limits ? td.TDRowWeights[k] : 1.0;
        double expected = lambda * x[k] * dk;
        for (int m = 0; m < 4; ++m) {
          const double dm = limits ? td.TDRowWeights[m] : 1.0;
          double jj = 0.0;
          for (int i = 0; i < 6; ++i) jj += j[k][i] * j[m][i];
          const double cc = c[0][k] * c[0][m] + c[1][k] * c[1][m];
          expected += dk * (jj + td.PushingFactor * cc) * dm * x[m];
        }
        EXPECT_NEAR(yv.GetValue(k), expected, 1e-4 * (1 + std::fabs(expected)))
            << threads << limits << k;
      }
      // And the solver inverts it.
      td.SmoothingFactor = lambda;
      // The solver takes no lambda argument, so the field must hold the value that the check below
      // passes to NormalOperator.
      TSSEVector check(4);
      const arofdoubleM b{1.0, 2.0, -1.0, 0.5};
      const arofdoubleM sol = td.SolveNormalEquations(50, b);
      check.Clear();
      for (int k = 0; k < 4; ++k) xv.SetValue(k, static_cast<float>(sol[k]));
      td.NormalOperator(xv, check, lambda);
      // Wider than the tolerance of the product, because the solution is iterative and comes back
      // through single precision.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(check.GetValue(k), b[k], 2e-3) << k;
    }
}

}  // namespace
}  // namespace qv
