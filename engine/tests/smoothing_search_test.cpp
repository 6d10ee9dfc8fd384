#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/inversion_steps.h"
#include "engine/tests/inversion_run_support.h"

// The smoothing-factor search, the bounded re-solves and the rejection of a runaway
// update.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// n = 6 over [0.01, 1]: six solves at equal steps of ln lambda from the largest down,
// each judged by one forward run, then the chosen one solved and forwarded again.
TEST(OptimizeSmoothing, ScansLambdaDownwardsAndSolvesTheChoiceAgain) {
  InversionRun run(12);
  run.calc.lineSearch = true;
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(30.0), 0.01);
  run.PrepareFirstSolve();
  double l = 99.0;
  const double objective = run.calc.OptimizeSmoothing(l, 6, std::log(1.0), std::log(0.01));
  const std::vector<double>& lambdas = run.host.forwardSmoothing;
  ASSERT_EQ(lambdas.size(), 7u);
  const double expected[] = {1.0, 0.398107, 0.158489, 0.063096, 0.025119, 0.01};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(lambdas[i], expected[i], 1e-6) << "trial " << i;
  EXPECT_NEAR(lambdas[6], std::exp(l), 1e-12);
  bool amongTrials = false;
  for (const double e : expected) amongTrials = amongTrials || std::abs(std::exp(l) - e) < 1e-6;
  EXPECT_TRUE(amongTrials);
  EXPECT_GT(objective, 0.0);
  EXPECT_EQ(
      run.host.Statuses().front().rfind("Smoothing factor optimization 0%  Iter 1 misfit ", 0), 0u)
      << run.host.Statuses().front();
}

// A model that already fits gives every trial the same objective: the largest lambda
// wins.
TEST(OptimizeSmoothing, EqualObjectivesGoToTheLargerLambda) {
  InversionRun run(12);
  run.calc.lineSearch = true;
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  ASSERT_TRUE(run.calc.SetUpInversion());
  // The data of the set-up's forward run, bit for bit.
  for (source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.resObs[j] = s.dvCalc[j];
      s.appObs[j] = s.appCalc[j];
    }
  run.calc.IterationNumber = 1;
  ASSERT_TRUE(run.calc.PrepareIterationSystem());
  ASSERT_TRUE(run.calc.PrepareRegularisedSolve());
  run.host.forwardSmoothing.clear();
  double l = 99.0;
  run.calc.OptimizeSmoothing(l, 6, std::log(1.0), std::log(0.01));
  EXPECT_NEAR(l, 0.0, 1e-12);
  ASSERT_FALSE(run.host.forwardSmoothing.empty());
  EXPECT_NEAR(run.host.forwardSmoothing.back(), 1.0, 1e-12);
}

// An update whose mean |value| exceeds 20 is rejected: no forward run, the model as it
// was before the step.
TEST(SolveWithSmoothing, RunawayUpdateIsRejected) {
  InversionRun run(12);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 20.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  run.PrepareFirstSolve();
  const ararofdoubleM before = InversionRun::CopyOf(run.calc.model);
  TSSEVector& g = *run.calc.gradient;
  for (int i = 0; i < g.Length(); ++i) g.SetValue(i, g.GetValue(i) * 1e7f);
  EXPECT_EQ(run.calc.SolveWithSmoothing(0.0), kRejectedObjective);
  EXPECT_GT(MeanAbs(run.calc.updateDirection), kRunawayUpdate);
  EXPECT_EQ(run.host.forwardRuns, 0);
  for (int c = 0; c < before.Length(); ++c)
    for (int r = 0; r < before[c].Length(); ++r) ASSERT_EQ(run.calc.model[c][r], before[c][r]);
}

// Without bounded transforms one solve per smoothing factor; with them more while a
// parameter leaves its bounds, at most five.
TEST(SolveWithSmoothing, BoundedTransformsResolveWhileParametersLeaveTheirBounds) {
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "bounded" : "plain");
    InversionRun run(12);
    run.Settings([&](CalcSettings& s) { s.Limbasedinv1 = bounded; });
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 5.0);
    run.calc.minValue = 40.0;
    run.calc.maxValue = 150.0;
    run.Settings([](CalcSettings& s) {
      s.minres0 = 40.0;
      s.maxres0 = 150.0;
    });
    run.ObserveResistivity(truth, run.Uniform(100.0));
    run.PrepareFirstSolve();
    run.calc.workingSmoothing = 1e-4;
    run.host.messagePasses = 0;
    run.calc.SolveWithSmoothing(0.0);
    // Every solve ends with one pass of message processing; the forward run adds none.
    if (bounded) {
      EXPECT_GE(run.host.messagePasses, 2);
      EXPECT_LE(run.host.messagePasses, kBoundedSolves);
    } else {
      EXPECT_EQ(run.host.messagePasses, 1);
    }
  }
}

// The step scale of a parameter that overshoots its bound by a factor 2 becomes 2/3 of
// what it was; one that reaches its bound exactly keeps it; a missing bound is no bound.
TEST(AdaptBoundScale, ShrinksTheStepOfParametersBeyondTheirBounds) {
  InversionRun run(6);
  ResForwardInvers& calc = run.calc;
  calc.ParameterBounds = arofcomplexM{{-1.0, 1.0}, {-1.0, 1.0}, {-1.0, 1.0}, {NoValue, NoValue}};
  calc.modelBeforeStep = arofdoubleM{0.0, 0.5, 0.0, 0.0};
  calc.ParamScale = arofdoubleM{1.0, 1.0, 2.0, 1.0};
  calc.BoundScale = arofdoubleM{1.0, 0.9, 1.0, 1.0};
  // Trials: -2 (twice as far as the bound), 1.5, 1.0 (exactly at it), 50 (no bound).
  calc.updateDirection = arofdoubleM{-2.0, 1.0, 0.5, 50.0};
  EXPECT_TRUE(calc.AdaptBoundScale());
  EXPECT_DOUBLE_EQ(calc.BoundScale[0], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(calc.BoundScale[1], (2.0 * 0.5 / 1.0 + 1.0) * 0.9 / 3.0);
  EXPECT_DOUBLE_EQ(calc.BoundScale[2], 1.0);
  EXPECT_DOUBLE_EQ(calc.BoundScale[3], 1.0);

  calc.updateDirection = arofdoubleM{0.5, 0.1, 0.1, 50.0};
  EXPECT_FALSE(calc.AdaptBoundScale());
  calc.stopRequest = true;
  calc.updateDirection = arofdoubleM{-2.0, 1.0, 0.5, 50.0};
  EXPECT_FALSE(calc.AdaptBoundScale());
}

}  // namespace
}  // namespace qv
