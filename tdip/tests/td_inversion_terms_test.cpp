#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tdip/td_inversion_terms.h"

namespace qv {
namespace {

TEST(TDDataTransform, PseudoLogLinearAndDerivative) {
  EXPECT_EQ(DataTransform(0.0, 1.0, 0.1, 1.0), 0.0);
  // Normaliser -1 or a negative coefficient: the plain value.
  EXPECT_DOUBLE_EQ(DataTransform(0.37, -1.0, 0.1, 5.0), 0.37);
  EXPECT_DOUBLE_EQ(DataTransform(-2.0, 4.0, -1.0, 5.0), -0.5);
  EXPECT_DOUBLE_EQ(DataTransformDerivative(3.0, 4.0, -1.0, 5.0), 0.25);
  EXPECT_NEAR(DataTransform(0.9, 1.0, 0.1, 1.0), 1.0, 1e-12);
  EXPECT_NEAR(DataTransformDerivative(0.9, 1.0, 0.1, 1.0), 0.43429, 1e-5);
  EXPECT_NEAR(DataTransform(0.9, 1.0, 0.1, 5.0), 0.44716, 1e-5);
  EXPECT_NEAR(DataTransform(-0.9, 1.0, 0.1, 5.0), -0.44716, 1e-5);
  // The derivative is that of the transform, on both sides of zero.
  for (double v : {-3.0, -0.02, 0.05, 2.0}) {
    const double h = 1e-6;
    const double fd =
        (DataTransform(v + h, 2.0, 0.3, 1.7) - DataTransform(v - h, 2.0, 0.3, 1.7)) / (2 * h);
    EXPECT_NEAR(DataTransformDerivative(v, 2.0, 0.3, 1.7), fd, 1e-6 * std::fabs(fd)) << v;
  }
}

TEST(TDDataTransform, TrendFactorFallsFromFiveToOne) {
  EXPECT_NEAR(TrendFactorFor(0, 3), 5.0, 1e-12);
  EXPECT_NEAR(TrendFactorFor(1, 3), 2.2360680, 1e-6);
  EXPECT_NEAR(TrendFactorFor(2, 3), 1.0, 1e-12);
  EXPECT_NEAR(TrendFactorFor(1, 2), 1.0, 1e-12);
  // A single iteration would divide by zero: it uses 1.
  EXPECT_EQ(TrendFactorFor(0, 1), 1.0);
}

TEST(TDRobustDataReweight, LowersOutliersOnly) {
  arofdoubleM w{1.0, 1.0};
  RobustDataReweight(w, arofdoubleM{1.0, 4.0});
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  EXPECT_NEAR(w[1], 5.0 / 12.0, 1e-12);

  // Weights never rise, whatever the residuals; zero residuals keep their weight.
  arofdoubleM w2{0.2, 0.9, 0.5, 1.0, 0.7};
  const std::vector<double> before(w2.begin(), w2.end());
  RobustDataReweight(w2, arofdoubleM{0.0, 3.0, 0.01, 0.5, 10.0});
  for (int i = 0; i < w2.Length(); ++i) EXPECT_LE(w2[i], before[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(w2[0], 0.2);
  // No residual at all: nothing changes (no division by zero).
  arofdoubleM w3{1.0, 0.5};
  RobustDataReweight(w3, arofdoubleM{0.0, 0.0});
  EXPECT_EQ(w3[0], 1.0);
  EXPECT_EQ(w3[1], 0.5);
}

TEST(TDMeanAbs, EmptyIsZero) {
  EXPECT_EQ(MeanAbs(arofdoubleM{}), 0.0);
  EXPECT_DOUBLE_EQ(MeanAbs(arofdoubleM{-1.0, 3.0}), 2.0);
}

// y := A x for a dense row-major matrix.
NormalProduct DenseProduct(const std::vector<std::vector<double>>& a, int* calls = nullptr) {
  return [a, calls](const TSSEVector& x, TSSEVector& y) {
    if (calls) ++*calls;
    for (size_t i = 0; i < a.size(); ++i) {
      double s = 0.0;
      for (size_t j = 0; j < a.size(); ++j) s += a[i][j] * x.GetValue(static_cast<int>(j));
      y.SetValue(static_cast<int>(i), static_cast<float>(s));
    }
  };
}

TEST(TDNormalSolver, ZeroRightHandSideNeedsNoProduct) {
  int calls = 0;
  const arofdoubleM x =
      SolveNormalEquationsTD(DenseProduct({{2, 0}, {0, 2}}, &calls), 50, arofdoubleM{0.0, 0.0}, 0);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(x.Length(), 2);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 0.0);
}

TEST(TDNormalSolver, MatchesADenseSolveOfAnSpdSystem) {
  // A = B^T B + I over a fixed B; the exact solution x* = (1, -2, 0.5, 3, -1), b = A x*.
  const int n = 5;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = i == j ? 1.0 : 0.0;
      for (int k = 0; k < n; ++k) s += std::sin(1.0 + k * n + i) * std::sin(1.0 + k * n + j);
      a[i][j] = s;
    }
  const double xs[n] = {1, -2, 0.5, 3, -1};
  arofdoubleM b(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i] += a[i][j] * xs[j];
  int products = 0;
  const arofdoubleM x = SolveNormalEquationsTD(DenseProduct(a), 40, b, 0, &products);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], xs[i], 2e-4 * 3.0) << i;
  EXPECT_GT(products, 0);
  EXPECT_EQ(products % 2, 0);  // two products per step
}

TEST(TDNormalSolver, EarlyStopOnlyInTheFirstIterationsAndBestIterateKept) {
  // diag(1 .. 50): the relative residual falls below 1e-6 after a little more than 20
  // steps; only in the first inversion iterations does that end the solve.
  const int n = 50;
  NormalProduct diagonal = [](const TSSEVector& x, TSSEVector& y) {
    for (int i = 0; i < n; ++i) y.SetValue(i, (1.0f + i) * x.GetValue(i));
  };
  int early = 0, late = 0;
  const arofdoubleM x1 = SolveNormalEquationsTD(diagonal, 60, arofdoubleM(n, 1.0), 0, &early);
  SolveNormalEquationsTD(diagonal, 60, arofdoubleM(n, 1.0), 6, &late);
  EXPECT_EQ(early, 2 * 21);
  EXPECT_GT(late, early);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x1[i] * (1.0 + i), 1.0, 2e-3) << i;

  // The operator changes after the first step into one under which the residual grows
  // (a rotation) or breaks down (not a number): the first step's iterate is kept.
  for (float later : {1.0f, NAN}) {
    int calls = 0;
    NormalProduct changing = [&calls, later](const TSSEVector& x, TSSEVector& y) {
      ++calls;
      if (calls <= 2) {
        y.SetValue(0, 2.0f * x.GetValue(0));
        y.SetValue(1, 4.0f * x.GetValue(1));
      } else {
        y.SetValue(0, -later * x.GetValue(1));
        y.SetValue(1, later * x.GetValue(0));
      }
    };
    const arofdoubleM x = SolveNormalEquationsTD(changing, 10, arofdoubleM{1.0, 1.0}, 0);
    // One step on diag(2, 4): alpha 1/3, omega 0.3.
    EXPECT_NEAR(x[0], 1.0 / 3.0 + 0.1, 1e-6) << later;
    EXPECT_NEAR(x[1], 1.0 / 3.0 - 0.1, 1e-6) << later;
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TDDataLogCoeff, ScalesWithTheDataAndHasNoValueMark) {
  EXPECT_EQ(EstimateLogCoeffOf({}), 1e30);
  EXPECT_EQ(EstimateLogCoeffOf({{0.0, 1e-9}}), 1e30);
  std::vector<std::vector<double>> decays{{0.3, 0.2, 0.12, 0.05, 0.02, 0.008},
                                          {-0.1, -0.06, -0.03, -0.01},
                                          {0.05, 0.01, -0.002, -0.001}};
  const double a = EstimateLogCoeffOf(decays);
  // A power of two times the smallest value, within the range of the values.
  const double steps = std::log2(a / 0.001);
  EXPECT_NEAR(steps, std::round(steps), 1e-9);
  EXPECT_GE(a, 0.001);
  EXPECT_LE(a, 10 * 0.3);
  // The zone follows the data's scale.
  for (auto& d : decays)
    for (double& v : d) v *= 8.0;
  EXPECT_NEAR(EstimateLogCoeffOf(decays), 8.0 * a, 1e-9 * a);
}

}  // namespace
}  // namespace qv
