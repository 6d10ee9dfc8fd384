#include "engines64/step_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engines64/smoothing_optimisation.h"
#include "engines64/tests/engine_process.h"

namespace qv::engine64 {
namespace {

// A state whose stop file can never exist (its folder is a fresh temporary one).
struct SearchFixture {
  testing::TempFolder folder;
  EngineState st;
  SolveState ss;
  std::vector<double> tried;
  SearchFixture() { st.EngineFolder = folder.Path(); }
};

TEST(StepSearch, TrialsAndChoiceFollowTheMisfitsAroundTheFullStep) {
  struct Case {
    const char* name;
    double at07, at13;  // misfits of the steps 0.7 and 1.3; the full step has 1
    std::vector<double> tried;
    double result;      // misfit of the model left in place
  };
  const double curve = 0.5;  // misfit of the parabola's choice in the mock
  const std::vector<Case> cases = {
      {"0.7 better: stops after one trial", 0.9, 5.0, {0.7}, 0.9},
      {"1.3 better", 1.5, 0.8, {0.7, 1.3}, 0.8},
      {"equal 0.7 goes on", 1.0, 1.2, {0.7, 1.3, 0.5}, curve},
      {"symmetric parabola", 2.0, 2.0, {0.7, 1.3, 1.01}, curve},
  };
  for (const Case& c : cases) {
    SearchFixture f;
    f.ss.StepBaseRMS = 1.0;
    double chosen = -1.0;
    const double r = SearchStepLength(f.st, f.ss, 0.5, 1.25, chosen, [&](double s) {
      f.tried.push_back(s);
      if (std::abs(s - 0.7) < 1e-12) return c.at07;
      if (std::abs(s - 1.3) < 1e-12) return c.at13;
      return curve;
    });
    EXPECT_EQ(r, c.result) << c.name;
    ASSERT_EQ(f.tried.size(), c.tried.size()) << c.name;
    for (std::size_t i = 0; i < c.tried.size(); ++i) EXPECT_NEAR(f.tried[i], c.tried[i], 1e-12) << c.name;
  }
}

TEST(StepSearch, TheNLPCGLineSearchFitsAnAkimaSplineOrTakesTheBestSample) {
  // Misfit with its minimum at s = 0.01 in the logarithm: about 17 doublings from 2e-7,
  // so the spline decides.
  SearchFixture f;
  const double r = LineSearchNLPCG(f.st, f.ss, [&](double s) {
    f.tried.push_back(s);
    const double d = std::log(s / 0.01);
    return 1.0 + d * d;
  });
  EXPECT_NEAR(f.tried.front(), 2e-7, 1e-20);
  EXPECT_GE(f.tried.size(), 7u);
  EXPECT_NEAR(std::log(f.ss.LineSearchStep / 0.01), 0.0, 0.1);
  EXPECT_EQ(f.tried.back(), f.ss.LineSearchStep);
  EXPECT_NEAR(r, 1.0, 1e-2);

  // A misfit that grows at once: two trials, the best sampled step without a curve; the
  // next search starts from a fiftieth of it.
  SearchFixture g;
  g.ss.LineSearchStep = 0.5;
  LineSearchNLPCG(g.st, g.ss, [&](double s) {
    g.tried.push_back(s);
    return s < 0.015 ? 1.0 : 10.0;
  });
  EXPECT_EQ(g.tried, (std::vector<double>{0.01, 0.02, 0.01}));
  EXPECT_EQ(g.ss.LineSearchStep, 0.01);
}

TEST(SmoothingOptimisation, TheSearchEndsEarlyOnlyFromTheSecondIteration) {
  struct Case {
    const char* name;
    int iteration;
    bool full;
    std::vector<double> logMisfits;  // of the trials in the order tried (largest factor first)
    int solves;
    int chosenTrial;  // index in the order tried
  };
  const std::vector<Case> cases = {
      {"first iteration computes all", 1, false, {3, 4, 2, 5, 6}, 5, 2},
      {"growth ends the search", 2, false, {3, 2, 2.5, 1, 0}, 3, 1},
      {"full optimisation computes all", 2, true, {3, 2, 2.5, 1, 0}, 5, 4},
      {"a rejected first trial ends it", 3, false, {43.7, 1, 1, 1, 1}, 1, 0},
      {"equal misfits choose the larger factor", 2, false, {2, 1, 1, 3, 0}, 4, 1},
  };
  for (const Case& c : cases) {
    SearchFixture f;
    f.st.IterationNumber = c.iteration;
    f.st.FullOptimization = c.full;
    f.st.ModelStep = arofsingleM(1);
    std::vector<double> xs;
    int solves = 0;
    double chosen = 0.0;
    bool applied = false;
    const double r = OptimizeSmoothingFactor(
        f.st, f.ss, std::log(0.1), std::log(10.0), chosen, 5,
        [&](double x, bool first) {
          EXPECT_EQ(first, solves == 4) << c.name;
          xs.push_back(x);
          f.st.ModelStep[0] = static_cast<float>(solves);
          return std::exp(c.logMisfits[static_cast<std::size_t>(solves++)]);
        },
        [&] {
          applied = true;
          return 7.0;
        });
    EXPECT_EQ(solves, c.solves) << c.name;
    EXPECT_TRUE(applied) << c.name;
    EXPECT_EQ(r, 7.0) << c.name;
    EXPECT_NEAR(xs.front(), std::log(10.0), 1e-12) << c.name;
    EXPECT_EQ(chosen, xs[static_cast<std::size_t>(c.chosenTrial)]) << c.name;
    EXPECT_EQ(f.st.ModelStep[0], static_cast<float>(c.chosenTrial)) << c.name;
  }
}

}  // namespace
}  // namespace qv::engine64
