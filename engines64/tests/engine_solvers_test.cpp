#include "engines64/engine_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engines64/engine_flatness.h"
#include "engines64/jacobian_products.h"
#include "engines64/regularisation_forms.h"
#include "engines64/single_vectors.h"
#include "engines64/system_solution.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/survey_fixture.h"
#include "engines64/vector_kernels.h"
#include "numeric/testing/dense_solve.h"

namespace qv::engine64 {
namespace {

using Dense = std::vector<std::vector<double>>;

using qv::testing::DenseSolve;

// A state with a small stored sensitivity matrix (P rows over N data) and a chain of
// flatness couplings between neighbouring parameters.
struct SmallSystem {
  EngineState st;
  SolveState ss;
  static constexpr int P = 6, N = 9;

  explicit SmallSystem(bool smooth, bool preconditioned) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    st.ParamCount = st.ModelParamCount = P;
    st.SensitivityMatrix = DynArray<arofsingleM>(P);
    for (auto& row : st.SensitivityMatrix) {
      row = arofsingleM(N);
      for (float& v : row) v = u(rng);
    }
    st.ParamWeights = arofsingleM(P);
    for (int p = 0; p < P; ++p) st.ParamWeights[p] = 1.0f + 0.1f * p;
    st.SmoothnessOn = smooth;
    st.Preconditioned = preconditioned;
    st.InversionStyle = 1;
    st.FlatnessFilter = arfilt(P);
    for (int p = 0; p < P; ++p) {
      arfiltrow row((p > 0 ? 1 : 0) + (p + 1 < P ? 1 : 0));
      int k = 0;
      if (p > 0) row[k++] = filtpoint{p, p - 1, DirAbove, 2.0};
      if (p + 1 < P) row[k++] = filtpoint{p, p + 1, DirAbove, 2.0};
      st.FlatnessFilter[p] = row;
    }
    ss.TrialSmoothingFactor = 0.3;
    if (smooth) BuildBandPreconditioner(st, arofsingleM(P));
  }

  // The operator formed densely, column by column.
  Dense Matrix() const {
    Dense a(P, std::vector<double>(P));
    for (int j = 0; j < P; ++j) {
      arofsingleM e(P), y;
      e[j] = 1.0f;
      NormalOperator(st, ss, e, y);
      for (int i = 0; i < P; ++i) a[i][j] = y[i];
    }
    return a;
  }
};

TEST(EngineSolvers, TheNormalOperatorIsJTJPlusTheScaledRegularisation) {
  SmallSystem s(true, false);
  const Dense a = s.Matrix();
  // J^T J + lambda D^-1 R D with R the chain's Laplacian plus 0.01 I, D = ParamWeights.
  const auto& J = s.st.SensitivityMatrix;
  const double lambda = s.ss.TrialSmoothingFactor;
  for (int i = 0; i < SmallSystem::P; ++i)
    for (int j = 0; j < SmallSystem::P; ++j) {
      double jtj = 0.0;
      for (int d = 0; d < SmallSystem::N; ++d) jtj += double(J[i][d]) * J[j][d];
      double r = 0.0;
      if (i == j) r = 0.01 + (i > 0 ? 2.0 : 0.0) + (i + 1 < SmallSystem::P ? 2.0 : 0.0);
      if (std::abs(i - j) == 1) r = -2.0 * s.st.ParamWeights[j] / s.st.ParamWeights[i];
      EXPECT_NEAR(a[i][j], jtj + lambda * r, 1e-4) << i << " " << j;
    }
}

TEST(EngineSolvers, ModeZeroBiCGStabReachesTheDenseSolution) {
  struct Case {
    bool smooth, preconditioned;
    double tolerance;  // the preconditioned solver stops at a relative residual of 1e-3
  };
  for (const Case c : {Case{false, false, 1e-4}, Case{true, false, 1e-4}, Case{true, true, 5e-2}}) {
    SmallSystem s(c.smooth, c.preconditioned);
    arofsingleM b(SmallSystem::P), x;
    for (int i = 0; i < SmallSystem::P; ++i) b[i] = static_cast<float>(std::sin(1.0 + i));
    BiCGStabNormalSolve(s.st, s.ss, b, x, 50);
    const std::vector<double> want = DenseSolve(s.Matrix(), std::vector<double>(b.begin(), b.end()));
    double err = 0.0, norm = 0.0;
    for (int i = 0; i < SmallSystem::P; ++i) {
      err += (x[i] - want[i]) * (x[i] - want[i]);
      norm += want[i] * want[i];
    }
    EXPECT_LT(std::sqrt(err / norm), c.tolerance) << c.smooth << c.preconditioned;
  }
}

TEST(EngineSolvers, BiCGStabKeepsTheBestIterateAndAZeroRightSideGivesZero) {
  // A non-normal system on which BiCGStab's residual does not fall monotonically: the
  // result of every step limit must be at least as good as that of any smaller limit.
  const int n = 8;
  Dense a(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    a[i][i] = 1.0 + 0.3 * i;
    if (i + 1 < n) a[i][i + 1] = 3.0;
    if (i > 1) a[i][i - 2] = -2.5;
  }
  const ParamOperator apply = [&](const arofsingleM& x, arofsingleM& y) {
    y = arofsingleM(n);
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += a[i][j] * x[j];
      y[i] = static_cast<float>(s);
    }
  };
  arofsingleM b(n);
  for (int i = 0; i < n; ++i) b[i] = 1.0f;
  auto residual = [&](const arofsingleM& x) {
    arofsingleM y;
    apply(x, y);
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += (b[i] - y[i]) * (b[i] - y[i]);
    return s;
  };
  double previous = 1e30;
  for (int limit = 1; limit <= 12; ++limit) {
    arofsingleM x;
    BiCGStabBest(apply, ParamOperator(), b, x, limit);
    const double r = residual(x);
    EXPECT_LE(r, previous * (1.0 + 1e-4) + 1e-9) << limit;
    previous = std::min(previous, r);
  }

  arofsingleM x;
  BiCGStabBest(apply, ParamOperator(), arofsingleM(n), x, 50);
  for (float v : x) EXPECT_EQ(v, 0.0f);
}

// The regularised Gauss-Newton system of the matrix-free modes on the small survey:
// J from Jacobian products of the unit vectors, R from the flatness operator of a chain
// of couplings, a start model m0 off zero so that the model term's gradient counts. The
// dense solution d of (J^T J + lambda R) d = J^T r - lambda R m0 is what modes 1 and 2
// must reach, and the minimum m0 + d of |r - J d|^2 + lambda (m0 + d)^T R (m0 + d) what
// the NLPCG iterations must approach.
struct MatrixFreeSystem {
  testing::SurveyFixture f{1};
  EngineState& st = f.st;
  SolveState ss;
  qv::testing::TempFolder folder;  // for the stop-file polls
  int P = 0, N = 0;
  double lambda = 0.0;
  Dense J, R;  // J [datum][parameter], R [parameter][parameter]
  arofsingleM m0;
  arofsingleM residual;  // in single precision, as the solvers take it

  explicit MatrixFreeSystem(int mode, double residualSize = 0.1) {
    st.EngineFolder = folder.Path();
    st.SolverMode = mode;
    PrepareIncompleteGN(st, *f.fs);
    P = st.ParamCount;
    N = st.DataCount;
    st.ModelParamCount = P;
    st.InversionStyle = 1;
    st.SmoothnessOn = 1;
    st.SmoothnessNorm = 0;
    st.LimitsScaling = 0;
    st.ParamWeights = arofsingleM(P);
    for (float& w : st.ParamWeights) w = 1.0f;
    st.FlatnessFilter = arfilt(P);
    for (int p = 0; p < P; ++p) {
      arfiltrow row;
      if (p > 0) row.Append(filtpoint{p, p - 1, DirLeft, 1.5});
      if (p + 1 < P) row.Append(filtpoint{p, p + 1, DirLeft, 1.5});
      st.FlatnessFilter[p] = row;
    }
    J.assign(N, std::vector<double>(P));
    R.assign(P, std::vector<double>(P));
    for (int j = 0; j < P; ++j) {
      arofdoubleM x(P), q;
      x[j] = 1.0;
      JacobianProduct(st, *f.fs, x, q);
      for (int d = 0; d < N; ++d) J[d][j] = q[d];
      arofsingleM e(P), y;
      e[j] = 1.0f;
      ApplyFlatness(st, e, y);
      for (int i = 0; i < P; ++i) R[i][j] = y[i];
    }
    // lambda of the size of the data term, so that both shape the solution.
    double jtj = 0.0, rr = 0.0;
    for (int j = 0; j < P; ++j) {
      for (int d = 0; d < N; ++d) jtj += J[d][j] * J[d][j];
      rr += R[j][j];
    }
    lambda = 0.2 * jtj / rr;
    st.SmoothingFactor = lambda;
    ss.TrialSmoothingFactor = lambda;
    ss.Fields = f.fs.get();
    m0 = arofsingleM(P);
    for (int p = 0; p < P; ++p) m0[p] = static_cast<float>(0.3 * std::sin(2.0 + p));
    ApplyFlatness(st, m0, st.RoughModel);
    BuildBandPreconditioner(st, m0);
    residual = arofsingleM(N);
    for (int d = 0; d < N; ++d)
      residual[d] = static_cast<float>(residualSize * std::cos(0.7 + 1.3 * d));
    ss.Residual = SinglesToDoubles(residual);
  }

  Dense Normal() const {
    Dense a(P, std::vector<double>(P));
    for (int i = 0; i < P; ++i)
      for (int j = 0; j < P; ++j) {
        for (int d = 0; d < N; ++d) a[i][j] += J[d][i] * J[d][j];
        a[i][j] += lambda * R[i][j];
      }
    return a;
  }

  // The dense step d.
  std::vector<double> Step() const {
    std::vector<double> b(P);
    for (int i = 0; i < P; ++i) {
      for (int d = 0; d < N; ++d) b[i] += J[d][i] * residual[d];
      for (int j = 0; j < P; ++j) b[i] -= lambda * R[i][j] * m0[j];
    }
    return DenseSolve(Normal(), b);
  }
};

double RelativeError(const arofsingleM& x, const std::vector<double>& want) {
  double err = 0.0, norm = 0.0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    err += (x[i] - want[i]) * (x[i] - want[i]);
    norm += want[i] * want[i];
  }
  return std::sqrt(err / norm);
}

TEST(EngineSolvers, TruncatedModesReachTheDenseSolutionOfTheMatrixFreeSystem) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    MatrixFreeSystem s(mode);
    const std::vector<double> want = s.Step();
    arofsingleM x;
    // Truncated after a few steps the step is on its way; with enough steps it is there.
    if (mode == 1)
      TruncatedPCG(s.st, s.ss, x, 2, s.lambda);
    else
      TruncatedBiCGStab(s.st, s.ss, x, 1, s.lambda);
    const double early = RelativeError(x, want);
    if (mode == 1)
      TruncatedPCG(s.st, s.ss, x, 3 * s.P, s.lambda);
    else
      TruncatedBiCGStab(s.st, s.ss, x, 3 * s.P, s.lambda);
    EXPECT_LT(RelativeError(x, want), 1e-3);
    EXPECT_LT(early, 1.0);
    EXPECT_GT(early, RelativeError(x, want));
  }
}

// A right side so small that BiCGStab's absolute stop (|r|^2 / P < 1e-13) ends it after
// its first step: that step is the best iterate and must be returned, not the zero start.
TEST(EngineSolvers, TruncatedBiCGStabReturnsTheIterateItStopsAt) {
  // Without a model term the right side J^T r scales with the residual: find the scale
  // that puts |b|^2 / P at 3e-13.
  double scale = 0.0;
  {
    MatrixFreeSystem unit(2, 1.0);
    double bb = 0.0;
    for (int p = 0; p < unit.P; ++p) {
      double b = 0.0;
      for (int d = 0; d < unit.N; ++d) b += unit.J[d][p] * unit.residual[d];
      bb += b * b;
    }
    scale = std::sqrt(3e-13 * unit.P / bb);
  }
  MatrixFreeSystem s(2, scale);
  s.st.RoughModel = arofsingleM(s.P);
  s.m0 = arofsingleM(s.P);
  const Dense A = s.Normal();
  std::vector<double> b(s.P);
  for (int p = 0; p < s.P; ++p)
    for (int d = 0; d < s.N; ++d) b[p] += s.J[d][p] * s.residual[d];
  auto residual = [&](const arofsingleM& x) {
    double sum = 0.0;
    for (int i = 0; i < s.P; ++i) {
      double r = b[i];
      for (int j = 0; j < s.P; ++j) r -= A[i][j] * x[j];
      sum += r * r;
    }
    return sum;
  };
  arofsingleM first, x;
  TruncatedBiCGStab(s.st, s.ss, first, 1, s.lambda);
  TruncatedBiCGStab(s.st, s.ss, x, 3 * s.P, s.lambda);
  const double start = residual(arofsingleM(s.P));
  ASSERT_GT(start / s.P, 1e-13);
  EXPECT_LT(residual(x), 0.5 * start);
  EXPECT_LT(residual(x) / s.P, 1e-13);
  for (int p = 0; p < s.P; ++p) EXPECT_EQ(x[p], first[p]) << "the first step is where it stops";
}

// NLPCG on the quadratic objective with exact line searches: gradient, preconditioned
// Polak-Ribiere directions and the restarts lead to the dense minimum.
TEST(EngineSolvers, NLPCGIterationsApproachTheDenseMinimum) {
  MatrixFreeSystem s(3);
  const std::vector<double> want = s.Step();
  const Dense A = s.Normal();
  arofsingleM m = CopySingles(s.m0);
  double first = 0.0;
  for (int n = 1; n <= 400; ++n) {
    // The residual of the data at m: r - J (m - m0).
    s.ss.Residual = arofdoubleM(s.N);
    for (int d = 0; d < s.N; ++d) {
      double jm = 0.0;
      for (int p = 0; p < s.P; ++p) jm += s.J[d][p] * (double(m[p]) - s.m0[p]);
      s.ss.Residual[d] = s.residual[d] - jm;
    }
    ApplyFlatness(s.st, m, s.st.RoughModel);
    PrepareNLPCG(s.st, s.ss);
    NLPCGGradient(s.st, s.lambda, s.ss.NLDataGradient, s.ss.Gradient);
    NLPCGDirection(s.st, s.ss, n);
    const arofsingleM& d = s.ss.Direction;
    // The objective's gradient is 2 (A (m - m0) - b): the exact step along d.
    double gd = 0.0, dAd = 0.0;
    for (int i = 0; i < s.P; ++i) {
      gd += double(s.ss.Gradient[i]) * d[i];
      for (int j = 0; j < s.P; ++j) dAd += double(d[i]) * A[i][j] * d[j];
    }
    EXPECT_LE(gd, 0.0) << "not a descent direction at " << n;
    if (dAd <= 0.0) break;
    const double alpha = -gd / (2.0 * dAd);
    for (int i = 0; i < s.P; ++i) m[i] = static_cast<float>(m[i] + alpha * d[i]);
    KeepNLPCGVectors(s.ss);
    arofsingleM step(s.P);
    for (int i = 0; i < s.P; ++i) step[i] = m[i] - s.m0[i];
    if (n == 1) first = RelativeError(step, want);
  }
  arofsingleM step(s.P);
  for (int i = 0; i < s.P; ++i) step[i] = m[i] - s.m0[i];
  EXPECT_LT(RelativeError(step, want), 1e-2);
  EXPECT_LT(RelativeError(step, want), 0.1 * first);
}

TEST(SystemSolution, ARunawayStepIsRejectedWithAHugeMisfitAndTheModelStays) {
  SmallSystem s(false, false);
  EngineState& st = s.st;
  // Tiny sensitivities and damping: the step is far beyond 20 on average.
  for (auto& row : st.SensitivityMatrix)
    for (float& v : row) v *= 1e-3f;
  st.SmoothingFactor = 1e-6;
  st.ParamGrid = ararofdoubleM{arofdoubleM{100.0, 100.0, 100.0}, arofdoubleM{100.0, 100.0, 100.0}};
  st.IterationStartGrid = ararofdoubleM{arofdoubleM{10.0, 20.0, 30.0}, arofdoubleM{40.0, 50.0, 60.0}};
  s.ss.SolveStartModel = arofsingleM(SmallSystem::P);
  s.ss.SolveStartStep = arofsingleM(SmallSystem::P);
  s.ss.DataGradient = arofsingleM(SmallSystem::P);
  for (float& v : s.ss.DataGradient) v = 1.0f;
  EXPECT_EQ(SolveSystem(st, s.ss, 0.0, true), kRejectedMisfit);
  EXPECT_EQ(st.ParamGrid[1][2], 60.0);
  EXPECT_GT(std::abs(st.ModelStep[0]), 20.0f);
}

TEST(SystemSolution, ParameterWeightsFollowTheResolutionLevel) {
  struct Case {
    int level;
    double power;  // of the row norm; 0: weight 1
  };
  for (const Case c : {Case{-1, 0.0}, Case{0, 0.0}, Case{1, 0.25}, Case{2, 1.0 / 3.0},
                       Case{3, 0.5}, Case{4, 1.0}}) {
    SmallSystem s(false, false);
    EngineState& st = s.st;
    st.ParamWeights = arofsingleM();
    for (float& v : st.SensitivityMatrix[2]) v = 0.0f;  // a row of zeros keeps weight 1
    std::vector<double> norms;
    for (const auto& row : st.SensitivityMatrix) {
      double q = 0.0;
      for (float v : row) q += double(v) * v;
      norms.push_back(std::sqrt(q));
    }
    st.DataCount = SmallSystem::N;
    st.CurrentWeights = arofdoubleM(SmallSystem::N);
    for (double& w : st.CurrentWeights) w = 1.0;
    s.ss.ResidualSingle = arofsingleM(SmallSystem::N);
    st.IterationNumber = 1;
    st.ResolutionLevel = c.level;
    ConstructSystem(st, s.ss);
    ASSERT_EQ(st.ParamWeights.Length(), SmallSystem::P) << c.level;
    for (int p = 0; p < SmallSystem::P; ++p) {
      const double want = c.power == 0.0 || norms[p] == 0.0 ? 1.0 : std::pow(norms[p], -c.power);
      EXPECT_NEAR(st.ParamWeights[p], want, 1e-5 * want) << c.level << " " << p;
    }
  }
}

}  // namespace
}  // namespace qv::engine64
