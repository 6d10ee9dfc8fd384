#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/bicgstab.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/gauss_newton_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using gauss_newton_testing::Dense;
using gauss_newton_testing::FirstDifferenceFilter;
using gauss_newton_testing::RandomJacobian;
using gauss_newton_testing::RandomVector;
using gauss_newton_testing::ToDoubles;

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

double Norm(const std::vector<double>& a) {
  return std::sqrt(Dot(a, a));
}

std::vector<double> Times(const Dense& j, const std::vector<double>& x) {
  std::vector<double> y(j.size(), 0.0);
  for (std::size_t d = 0; d < j.size(); ++d) y[d] = Dot(j[d], x);
  return y;
}

std::vector<double> TransposeTimes(const Dense& j, const std::vector<double>& v) {
  std::vector<double> y(j[0].size(), 0.0);
  for (std::size_t d = 0; d < j.size(); ++d)
    for (std::size_t p = 0; p < y.size(); ++p) y[p] += j[d][p] * v[d];
  return y;
}

// <J x, v> = <x, J^T v> for the two passes of the product, whatever the pool cuts them
// into, with and without the step scale of bounded solves.
TEST(NormalEquations, AdjointIdentityOfTheJacobianProducts) {
  for (const int threads : {1, 4})
    for (const bool scaled : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + " threads" + (scaled ? ", scaled" : ""));
      ResForwardInvers calc(threads);
      const Dense j = RandomJacobian(calc, 97, 61, 7);
      const auto xp = RandomVector(61, 11), vp = RandomVector(97, 13);
      const TSSEVector &x = *xp, &v = *vp;
      arofdoubleM scale;
      if (scaled)
        for (int p = 0; p < 61; ++p) scale.Append(0.3 + 0.01 * p);
      calc.JacobianProduct(x, scale);
      TSSEVector y(61);
      calc.JacobianTransposeProduct(v, y, scale);
      const double left = Dot(ToDoubles(*calc.ThreadVectors[0]), ToDoubles(v));
      const double right = Dot(ToDoubles(x), ToDoubles(y));
      EXPECT_NEAR(left, right, 1e-5 * std::abs(left));
      // And both are the product with the matrix itself.
      std::vector<double> sx = ToDoubles(x);
      for (std::size_t p = 0; p < sx.size() && scaled; ++p) sx[p] *= scale[static_cast<int>(p)];
      EXPECT_NEAR(left, Dot(Times(j, sx), ToDoubles(v)), 1e-5 * std::abs(left));
    }
}

// y = A x against the dense system: data term (with the step scale under bounded
// transforms), coupling terms, model term or plain damping, doubled damping of the
// shift columns.
TEST(NormalEquations, ProductMatchesTheDenseSystem) {
  enum Feature { Plain, Bounded, ModelTerm, Shifts, ShiftsAndModelTerm, CrossGradient, Layered };
  const int N = 40, P = 24, s0 = 20;
  const double lambda = 0.37, w = 2.5;
  for (const Feature f :
       {Plain, Bounded, ModelTerm, Shifts, ShiftsAndModelTerm, CrossGradient, Layered}) {
    SCOPED_TRACE("feature " + std::to_string(f));
    ResForwardInvers calc(3);
    const Dense j = RandomJacobian(calc, N, P, 3);
    const auto xp = RandomVector(P, 5);
    const TSSEVector& x = *xp;
    const bool modelTerm = f == ModelTerm || f == ShiftsAndModelTerm;
    calc.inversionStyle = modelTerm ? StyleSmoothness : StyleMarquardt;
    FirstDifferenceFilter(calc, f == ShiftsAndModelTerm ? s0 : P, 0.8);
    calc.modelVector = arofdoubleM(P);
    for (int p = 0; p < P; ++p) calc.modelVector[p] = 0.1 * p;
    std::vector<double> s(P, 1.0), d(P, 1.0);
    if (f == Bounded) {
      calc.transforms.BoundedInversion = true;
      for (int p = 0; p < P; ++p) calc.BoundScale.Append(s[p] = 1.0 - 0.02 * p);
    }
    if (f == Shifts || f == ShiftsAndModelTerm) {
      calc.staticShiftMode = 1;
      calc.firstStaticShift = s0;
    }
    CouplingOperator op;
    op.columns = DynArray<DynArray<CouplingEntry>>(P);
    op.values = arofdoubleM(5);
    for (int p = 0; p < P; ++p) {
      op.columns[p].Append({p % 5, 0.5 + 0.1 * p});
      op.columns[p].Append({(p + 2) % 5, -0.3});
    }
    if (f == CrossGradient) {
      calc.crossGradientJoint = true;
      calc.crossGradientOperator = op;
    }
    if (f == Layered) {
      CalcSettings settings;
      settings.LayeredTerm = true;
      settings.LayeredTermWeight = w;
      calc.ApplySettings(settings);
      calc.layeredOperator = op;
    }
    if (f == CrossGradient || f == Layered) {
      CalcSettings settings = calc.Settings();
      settings.CrossGradientWeight = w;
      calc.ApplySettings(settings);
      for (int p = 0; p < P; ++p) calc.ParamScale.Append(d[p] = 0.5 + 0.05 * p);
    }

    // The reference in doubles.
    std::vector<double> sx = ToDoubles(x);
    for (int p = 0; p < P; ++p) sx[p] *= s[p];
    std::vector<double> ref = TransposeTimes(j, Times(j, sx));
    for (int p = 0; p < P; ++p) ref[p] *= s[p];
    const std::vector<double> xv = ToDoubles(x);
    if (f == CrossGradient || f == Layered) {
      std::vector<double> u(5, 0.0);
      for (int p = 0; p < P; ++p)
        for (const CouplingEntry& e : op.columns[p]) u[e.row] += e.coefficient * d[p] * xv[p];
      for (int p = 0; p < P; ++p)
        for (const CouplingEntry& e : op.columns[p]) ref[p] += w * d[p] * e.coefficient * u[e.row];
    }
    const bool shifts = f == Shifts || f == ShiftsAndModelTerm;
    if (modelTerm) {
      // The model term's own product (its tests check it).
      TSSEVector z(P);
      z.Clear();
      calc.ApplyModelTerm(calc.modelVector, x, z, lambda);
      for (int p = 0; p < P; ++p) ref[p] += z.GetValue(p);
    } else {
      for (int p = 0; p < (shifts ? s0 : P); ++p) ref[p] += lambda * xv[p];
    }
    if (shifts)
      for (int p = s0; p < P; ++p) ref[p] += 2.0 * lambda * xv[p];

    TSSEVector y(P);
    calc.ApplySystem(x, y, lambda);
    const std::vector<double> got = ToDoubles(y);
    for (int p = 0; p < P; ++p) EXPECT_NEAR(got[p], ref[p], 2e-5 * Norm(ref)) << "row " << p;
  }
}

// (J^T J + lambda I) x = b, J random, in single precision: a relative residual below
// 1e-3 within the 50 steps of SolveSystem, on one thread and on the pool.
TEST(NormalEquations, BiCGStabSolvesARandomDampedSystem) {
  for (const int threads : {1, 4}) {
    ResForwardInvers calc(threads);
    const Dense j = RandomJacobian(calc, 120, 80, 17);
    calc.inversionStyle = 2;  // plain damping
    calc.appliedSmoothing = 0.5;
    const auto bp = RandomVector(80, 19);
    const TSSEVector& b = *bp;
    arofdoubleM x;
    calc.SolveSystem(b, x);
    ASSERT_EQ(x.Length(), 80);
    std::vector<double> ax = TransposeTimes(j, Times(j, x.ToVector()));
    std::vector<double> r = ToDoubles(b);
    for (int p = 0; p < 80; ++p) r[p] -= ax[p] + 0.5 * x[p];
    EXPECT_LT(Norm(r) / Norm(ToDoubles(b)), 1e-3) << threads << " threads";
  }
}

// A right-hand side that is not finite solves nothing: in a run (busy) the run ends with
// a message instead of taking the zero update as a converged step; outside a run the
// caller just gets the zeros.
TEST(NormalEquations, ASystemThatIsNotFiniteEndsTheRunWithAMessage) {
  for (const bool inRun : {true, false}) {
    SCOPED_TRACE(inRun ? "in a run" : "outside a run");
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scope{messages};
    ResForwardInvers calc(1);
    RandomJacobian(calc, 40, 20, 5);
    calc.inversionStyle = 2;
    calc.appliedSmoothing = 0.5;
    calc.busy = inRun;
    const auto bp = RandomVector(20, 3);
    bp->SetValue(7, std::nanf(""));
    arofdoubleM x;
    calc.SolveSystem(*bp, x);
    for (const double v : x) EXPECT_EQ(v, 0.0);
    ASSERT_EQ(messages.Messages().size(), inRun ? 1u : 0u);
    if (inRun) {
      EXPECT_NE(messages.Messages()[0].find("not finite numbers"), std::string::npos);
      EXPECT_TRUE(calc.InversionHalted());
    }
  }
}

// A product that counts its calls and can be made to fail.
struct CountedProduct {
  std::function<void(const TSSEVector&, TSSEVector&)> apply;
  int calls = 0;
  int failFrom = -1;  // from this call on every entry is NaN
  SystemProduct Product() {
    return [this](const TSSEVector& x, TSSEVector& y) {
      apply(x, y);
      if (failFrom >= 0 && calls >= failFrom)
        for (int i = 0; i < y.Length(); ++i) y.SetValue(i, std::nanf(""));
      ++calls;
    };
  }
};

// y = diag(values) x.
std::function<void(const TSSEVector&, TSSEVector&)> Diagonal(std::vector<double> values) {
  return [values](const TSSEVector& x, TSSEVector& y) {
    for (int i = 0; i < x.Length(); ++i)
      y.SetValue(i, static_cast<float>(values[static_cast<std::size_t>(i)] * x.GetValue(i)));
  };
}

std::vector<double> Spread(int n, double low, double high) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(low * std::pow(high / low, i / (n - 1.0)));
  return v;
}

TEST(BiCGStab, ZeroRightHandSideGivesZerosWithoutAProduct) {
  CountedProduct product{Diagonal(std::vector<double>(6, 2.0))};
  TSSEVector b(6);
  b.Clear();
  BiCGStabWork work;
  arofdoubleM x{1.0};
  EXPECT_EQ(BiCGStabSolve(product.Product(), b, 50, work, x), 0);
  EXPECT_EQ(product.calls, 0);
  EXPECT_TRUE(SameValues(x, arofdoubleM(6, 0.0)));
}

// When to stop: never on the tolerance within the first 10 steps (2 products a step),
// at the first later step whose squared relative residual is below 1e-7, else after
// maxIterations.
TEST(BiCGStab, StopsOnlyAfterTheTenthStepOrAtTheLimit) {
  struct Case {
    const char* what;
    std::vector<double> diagonal;
    int products;
  };
  for (const Case& c : {
           // Solved by the first half step; the second step breaks down (0 / 0) and the
           // solved iterate is kept.
           Case{"multiple of the identity", std::vector<double>(8, 2.0), 4},
           // Converged well before the tenth step.
           Case{"well conditioned", Spread(40, 1.0, 2.0), 22},
           // Far from 1e-7 after 50 steps.
           Case{"ill conditioned", Spread(400, 1e-6, 1.0), 100},
       }) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.diagonal.size());
    CountedProduct product{Diagonal(c.diagonal)};
    const auto bp = RandomVector(n, 23);
    const TSSEVector& b = *bp;
    BiCGStabWork work;
    arofdoubleM x;
    EXPECT_EQ(BiCGStabSolve(product.Product(), b, 50, work, x), c.products);
    if (c.products < 100) {
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i] * c.diagonal[static_cast<std::size_t>(i)], b.GetValue(i), 1e-3);
    }
  }
}

// The answer is the best iterate seen: a breakdown (NaN products from the 13th on, in
// the seventh step) returns what six steps return; and the result never gets worse
// with more steps, on a system whose residual does not fall monotonically.
TEST(BiCGStab, ReturnsTheBestIterate) {
  std::vector<double> diagonal = Spread(30, 0.05, 1.0);
  for (std::size_t i = 0; i < diagonal.size(); i += 3) diagonal[i] = -diagonal[i];  // indefinite
  const int n = static_cast<int>(diagonal.size());
  const auto bp = RandomVector(n, 29);
  const TSSEVector& b = *bp;
  auto solve = [&](int steps, int failFrom) {
    CountedProduct product{Diagonal(diagonal)};
    product.failFrom = failFrom;
    BiCGStabWork work;
    arofdoubleM x;
    BiCGStabSolve(product.Product(), b, steps, work, x);
    return x;
  };
  const arofdoubleM broken = solve(50, 12);
  EXPECT_TRUE(SameValues(broken, solve(6, -1)));
  for (const double v : broken) EXPECT_TRUE(std::isfinite(v));
  // A breakdown on the first step keeps no iterate, and says so.
  for (const int failFrom : {0, 12}) {
    CountedProduct product{Diagonal(diagonal)};
    product.failFrom = failFrom;
    BiCGStabWork work;
    arofdoubleM x;
    BiCGStabSolve(product.Product(), b, 50, work, x);
    EXPECT_EQ(work.brokeDownAtOnce, failFrom == 0) << "products fail from " << failFrom;
  }

  auto residual = [&](const arofdoubleM& x) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      const double r = b.GetValue(i) - diagonal[static_cast<std::size_t>(i)] * x[i];
      sum += r * r;
    }
    return std::sqrt(sum);
  };
  int kept = 0;
  arofdoubleM previous = solve(1, -1);
  for (int steps = 2; steps <= 30; ++steps) {
    const arofdoubleM x = solve(steps, -1);
    EXPECT_LE(residual(x), residual(previous) * (1.0 + 1e-3)) << steps << " steps";
    if (SameValues(x, previous)) ++kept;  // this step's iterate was worse
    previous = x;
  }
  EXPECT_GT(kept, 0);
}

TEST(NormalEquations, DotProductInExtendedPrecision) {
  EXPECT_EQ(DotProduct(arofdoubleM(), arofdoubleM()), 0.0);
  // 1e16 + 1 - 1e16 is 0 in doubles, 1 with the extended partial sums.
  EXPECT_EQ(DotProduct(arofdoubleM{1e16, 1.0, -1e16}, arofdoubleM{1.0, 1.0, 1.0}), 1.0);
}

}  // namespace
}  // namespace qv
