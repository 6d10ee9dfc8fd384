/*
 * Runs one solve per candidate factor and keeps the log misfit and a copy of the step for each.
 * The choice is made afterwards from these records, because every solve overwrites ModelStep and
 * the model. The winning step is then put back and applied once more, so that model and returned
 * misfit belong together.
 */
#include "engines64/smoothing_optimisation.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engines64/engine_driver.h"
#include "engines64/engine_host.h"
#include "engines64/engine_objective.h"
#include "engines64/engine_parameters.h"
#include "engines64/jacobian_products.h"
#include "engines64/vector_kernels.h"
#include "numeric/number_text.h"

namespace qv::engine64 {
namespace {

constexpr double kLogOfHugeMisfit = 41.44653167389282;  // ln 1e18

bool Stopped(EngineState& st) {
  st.StopFlag = StopRequested(st);
  return st.StopFlag;
}

}  // namespace

double OptimizeSmoothingFactor(EngineState& st, SolveState& ss, double a, double b, double& chosen,
                               int n, const TrialSolve& solve, const ApplyStep& apply) {
  // The spacing divides by n - 1, so a single trial would divide by zero.
  if (n < 2) n = 2;
  if ((st.SolverMode == 1 || st.SolverMode == 2) && ss.Fields) {
    PrepareIncompleteGN(st, *ss.Fields);
    // SolveSystemIterative restores this saved data at the start of each trial, so it has to be
    // saved before the first one.
    SaveCalculatedData(st);
    ModelTermGradient(st);
  }
  std::vector<double> t(static_cast<std::size_t>(n)), l(static_cast<std::size_t>(n));
  std::vector<arofsingleM> steps(static_cast<std::size_t>(n));
  // For a = 0, b = 2 and n = 5 the values are 0, 0.5, 1, 1.5 and 2.
  auto value = [&](int i) { return a + i * (b - a) / (n - 1); };
  double previous = 0.0;
  for (int i = n - 1; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (Stopped(st) || Stopped(st)) return 1.0;
    if (ss.Out) {
      const double p = static_cast<double>(n - 1 - i) / (n - 1) * 100.0;
      PrintStatus(*ss.Out, StatusWithFigure("Smoothing factor optimization " +
                                                FormatValue(p, 0, false) + "%  Iter ",
                                            st.IterationNumber, ss.PreviousRMS));
      std::this_thread::sleep_for(std::chrono::milliseconds(0));
    }
    t[k] = value(i);
    st.SmoothingTrial = 1;
    // The flag is true for i = 0, the smallest factor, which is tried last.
    const double r = solve(t[k], i == 0);
    st.SmoothingTrial = 0;
    l[k] = std::log(r);
    steps[k] = CopySingles(st.ModelStep);
    if (Stopped(st)) return 1.0;
    // The first trial has no previous one to compare with.
    const bool early = st.IterationNumber > 1 && !st.FullOptimization;
    if (early && (l[k] > kLogOfHugeMisfit || (i < n - 1 && l[k] > previous))) {
      // Skipped trials get a log misfit one above the current one and keep an empty step, so the
      // selection below cannot pick them.
      for (int j = 0; j < i; ++j) {
        l[static_cast<std::size_t>(j)] = l[k] + 1.0;
        t[static_cast<std::size_t>(j)] = value(j);
      }
      break;
    }
    previous = l[k];
  }
  double best = 1e19;
  for (int i = n - 1; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // If no trial qualifies, chosen and ModelStep stay as they are.
    if (l[k] < best && steps[k].Length() > 0) {
      best = l[k];
      chosen = t[k];
      st.ModelStep = CopySingles(steps[k]);
    }
  }
  return apply();
}

}  // namespace qv::engine64
