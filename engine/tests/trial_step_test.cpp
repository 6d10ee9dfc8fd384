#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tests/inversion_run_support.h"

// The trial step and the step-length search on a one-parameter model (one resistivity for
// the whole grid), where the value a step gives is known in closed form.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// Data of a 100 ohm-m half-space (with a little noise, so that no step fits exactly),
// start 30 ohm-m, one parameter, prepared up to the first solve.
struct OneParameterRun : InversionRun {
  explicit OneParameterRun(bool ownLimits = false) : InversionRun(12) {
    OneParameter();
    ObserveResistivity(Uniform(100.0), Uniform(30.0), 0.01);
    if (ownLimits) {
      calc.cellBounds = ararofcomplexM(calc.model.Length());
      for (arofcomplexM& column : calc.cellBounds)
        column = arofcomplexM(calc.model[0].Length(), complex{0.0, 50.0});
    }
    PrepareFirstSolve();
  }
  // An update that moves the parameter from 30 to `target` at step 1.
  void AimAt(double target) {
    calc.updateDirection = arofdoubleM(calc.parameterCount);
    calc.updateDirection[0] = std::log(target / 30.0) / calc.ParamScale[0];
  }
  double Value() const { return calc.model[3][4]; }
  bool IsUniform(double value) const {
    for (const arofdoubleM& column : calc.model)
      for (const double v : column)
        if (std::abs(v - value) > 1e-9 * value) return false;
    return true;
  }
};

TEST(TrialStep, ValuesAreHeldInTheCommonAndOwnLimits) {
  struct Case {
    const char* name;
    bool ownLimits;
    double target, step, expected;
    bool clamped;
  };
  for (const Case& c : {Case{"within the limits", false, 1000.0, 1.0, 1000.0, false},
                        Case{"own upper limit 50", true, 1000.0, 1.0, 50.0, true},
                        Case{"common lower limit 1 (own lower 0)", true, 1000.0, -1.0, 1.0, true},
                        Case{"common upper limit 10000", false, 1e6, 1.0, 10000.0, true},
                        Case{"inside the own limits", true, 40.0, 1.0, 40.0, false}}) {
    SCOPED_TRACE(c.name);
    OneParameterRun run(c.ownLimits);
    run.AimAt(c.target);
    const double objective = run.calc.TryStep(c.step);
    EXPECT_GT(objective, 0.0);
    EXPECT_NEAR(run.Value(), c.expected, 1e-9 * c.expected);
    EXPECT_TRUE(run.IsUniform(run.Value()));
    EXPECT_EQ(run.calc.ParametersClamped, c.clamped);
    EXPECT_EQ(run.host.forwardRuns, 1);
    // A trial starts from the saved model: the next one does not add to this one, and
    // clears the mark.
    run.calc.TryStep(0.0);
    EXPECT_NEAR(run.Value(), 30.0, 1e-9);
    EXPECT_FALSE(run.calc.ParametersClamped);
  }
}

// With "Smoothness constrained" a trial is judged by its data alone; "Occam" adds the
// model term weighted by the working smoothing factor.
TEST(TrialStep, SmoothnessStyleJudgesTheDataAlone) {
  for (const std::int32_t style : {StyleSmoothness, StyleOccam}) {
    SCOPED_TRACE(style);
    InversionRun run(12);
    run.calc.inversionStyle = style;
    run.ObserveResistivity(run.Uniform(100.0), run.Uniform(30.0), 0.01);
    run.PrepareFirstSolve();
    run.calc.workingSmoothing = 10.0;
    // A rough update: neighbouring parameters apart.
    for (int i = 0; i < run.calc.parameterCount; ++i)
      run.calc.updateDirection[i] = (i % 2 == 0 ? 0.5 : -0.5) / run.calc.ParamScale[i];
    const double objective = run.calc.TryStep(1.0);
    if (style == StyleSmoothness) {
      EXPECT_DOUBLE_EQ(objective, run.calc.dataMisfit);
    } else {
      EXPECT_GT(run.calc.regularisationPart, 0.0);
      EXPECT_DOUBLE_EQ(objective, run.calc.dataMisfit + run.calc.regularisationPart);
    }
  }
}

// Static shifts move with the step but stay within [-b, b].
TEST(TrialStep, StaticShiftsStayWithinTheirBound) {
  InversionRun run(12);
  run.calc.staticShiftMode = 1;  // by potential pair: four pairs carry six data each
  run.calc.staticShiftBound = 0.05;
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(30.0), 0.01);
  run.PrepareFirstSolve();
  ResForwardInvers& calc = run.calc;
  const int shifts = calc.staticShifts.Length();
  ASSERT_GE(shifts, 2);
  ASSERT_EQ(calc.parameterCount, calc.firstStaticShift + shifts);
  calc.updateDirection = arofdoubleM(calc.parameterCount);
  for (int k = 0; k < shifts; ++k)
    calc.updateDirection[calc.firstStaticShift + k] = k % 2 ? -10.0 : 0.01;
  calc.TryStep(1.0);
  for (int k = 0; k < shifts; ++k)
    EXPECT_NEAR(calc.staticShifts[k],
                k % 2 ? -0.05 : 0.01 * calc.ParamScale[calc.firstStaticShift + k], 1e-12);
  // The next trial starts from the saved shifts (0).
  calc.TryStep(0.0);
  for (int k = 0; k < shifts; ++k) EXPECT_EQ(calc.staticShifts[k], 0.0);
}

TEST(TrialStep, StoppedTrialChangesNothing) {
  OneParameterRun run;
  run.AimAt(80.0);
  run.calc.stopRequest = true;
  EXPECT_EQ(run.calc.TryStep(1.0), 0.0);
  EXPECT_EQ(run.host.forwardRuns, 0);
  EXPECT_NEAR(run.Value(), 30.0, 1e-9);
}

// An update that overshoots (the full step goes to 333 ohm-m): step 0.7 (about 162 ohm-m)
// is already better, so the search stops there after one forward run.
TEST(StepLengthSearch, ShorterStepThatIsBetterEndsTheSearch) {
  OneParameterRun run;
  run.AimAt(30.0 * std::pow(100.0 / 30.0, 2.0));
  run.calc.objectiveAfter = run.calc.TryStep(1.0);
  run.host.forwardRuns = 0;
  const double atShortStep = [&] {
    OneParameterRun other;
    other.AimAt(30.0 * std::pow(100.0 / 30.0, 2.0));
    return other.calc.TryStep(0.7);
  }();
  double t = -1.0;
  const double objective = run.calc.StepLengthSearch(t, 1.25, 0.5);
  EXPECT_EQ(run.host.forwardRuns, 1);
  EXPECT_NEAR(objective, atShortStep, 1e-12 * atShortStep);
  EXPECT_NEAR(run.Value(), 30.0 * std::pow(100.0 / 30.0, 1.4), 1e-6);
  EXPECT_EQ(t, -1.0);  // no interpolation
}

// An update whose full step lands on the data's value: both neighbours are worse, and
// the step comes from the smoothed spline on 0.5, 0.53, ..., 1.25, applied by a third
// forward run of the search.
TEST(StepLengthSearch, FullStepBetterThanItsNeighboursIsRefined) {
  OneParameterRun run;
  run.AimAt(100.0);
  run.calc.objectiveAfter = run.calc.TryStep(1.0);
  run.host.forwardRuns = 0;
  double t = -1.0;
  run.calc.StepLengthSearch(t, 1.25, 0.5);
  EXPECT_EQ(run.host.forwardRuns, 3);
  const double j = (t - 0.5) / 0.03;
  EXPECT_NEAR(j, std::round(j), 1e-9);
  EXPECT_NEAR(t, 1.0, 0.031);
  EXPECT_NEAR(run.Value(), 30.0 * std::pow(100.0 / 30.0, t), 1e-6);
}

// A model that fits exactly (objective 0) keeps its full step.
TEST(StepLengthSearch, ExactFitKeepsTheFullStep) {
  InversionRun run(12);
  run.OneParameter();
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(30.0));
  run.PrepareFirstSolve();
  run.calc.updateDirection[0] = std::log(100.0 / 30.0) / run.calc.ParamScale[0];
  run.calc.objectiveAfter = 0.0;
  double t = -1.0;
  EXPECT_EQ(run.calc.StepLengthSearch(t, 1.25, 0.5), 0.0);
  EXPECT_EQ(run.host.forwardRuns, 0);
}

TEST(InversionSetUp, IPModeKeepsTheLimitsWithinTheChargeabilityRange) {
  InversionRun run(12, true);
  ararofdoubleM eta = run.Uniform(1.0);
  run.ObserveChargeability(run.Uniform(100.0), eta, eta);
  run.calc.minValue = -5.0;
  run.calc.maxValue = 200.0;
  ASSERT_TRUE(run.calc.SetUpInversion());
  EXPECT_EQ(run.calc.minValue, 0.0);
  EXPECT_EQ(run.calc.maxValue, 99.0);
}

}  // namespace
}  // namespace qv
