/*
 * Searches for a step length by running trials that each move the model, so every successful path
 * has to end on the step whose misfit it returns. The search after a system solution works on log
 * misfits at three fixed steps; the NLPCG search follows a growing sequence and remembers its step
 * in LineSearchStep for the next call. A stop request is tested only in the three-step search.
 */
#include "engines64/step_search.h"

#include <libalglib/interpolation.h>

#include <cmath>
#include <vector>

#include "engines64/engine_host.h"
#include "engines64/model_update.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

constexpr double kTrialSteps[3] = {0.7, 1.0, 1.3};

// Lagrange form: at each trial step two of the terms vanish and the third equals its l.
double Parabola(const double l[3], double t) {
  const double* s = kTrialSteps;
  return l[0] * (t - s[1]) * (t - s[2]) / ((s[0] - s[1]) * (s[0] - s[2])) +
         l[1] * (t - s[0]) * (t - s[2]) / ((s[1] - s[0]) * (s[1] - s[2])) +
         l[2] * (t - s[0]) * (t - s[1]) / ((s[2] - s[0]) * (s[2] - s[1]));
}

bool Stopped(EngineState& st) {
  st.StopFlag = StopRequested(st);
  return st.StopFlag;
}

}  // namespace

double ParabolaMinimum(const double l[3], double a, double b) {
  double best = 1e19, chosen = a;
  // Sampling keeps the result within a and b even when the parabola opens downward. For a = 0.5
  // and b = 1.25 the samples lie 0.03 apart.
  for (int k = 0; k <= 25; ++k) {
    const double t = a + k * (b - a) * 0.04;
    const double v = Parabola(l, t);
    if (v < best) {
      best = v;
      chosen = t;
    }
  }
  return chosen;
}

double SearchStepLength(EngineState& st, SolveState& ss, double a, double b, double& chosen,
                        const StepTrial& trial) {
  return SearchStepLengthWith(ss.StepBaseRMS, a, b, chosen, trial, [&st] { return Stopped(st); });
}

double SearchStepLengthWith(double baseMisfit, double a, double b, double& chosen,
                            const StepTrial& trial, const std::function<bool()>& stopped) {
  // Step 1 was already run by the solve, so its misfit comes from the caller and the loop skips
  // that trial.
  double l[3] = {0.0, std::log(baseMisfit), 0.0};
  for (int i = 0; i < 3; ++i) {
    if (i != 1) l[i] = std::log(trial(kTrialSteps[i]));
    if (stopped()) return 1.0;
    // Step 0.7 is accepted before 1.3 is tried; the model still stands at 0.7 then, so no further
    // run is needed.
    if (l[0] < l[1]) return std::exp(l[0]);  // the model of step 0.7 stays
    if (i == 2 && l[2] < l[1]) return std::exp(l[2]);
  }
  // Smoothing flattens the curve: log misfits of 0.3, 0, 0.3 become 0.2, 0.15, 0.2.
  const double smoothed[3] = {(2.0 * l[0] + l[1]) / 3.0, (l[0] + 2.0 * l[1] + l[2]) * 0.25,
                              (l[1] + 2.0 * l[2]) / 3.0};
  chosen = ParabolaMinimum(smoothed, a, b);
  return trial(chosen);
}

double LineSearchNLPCG(EngineState& st, SolveState& ss, const StepTrial& along) {
  (void)st;
  // The loop doubles before its first trial, so a previous step of 0.05 starts this search at
  // 0.001.
  double s = ss.LineSearchStep == NoValue ? 1e-7 : ss.LineSearchStep * 0.01;
  double best = 1e100, bestStep = 0.0;
  std::vector<double> logStep, logMisfit;
  for (;;) {
    s *= 2.0;
    const double r = along(s);
    logStep.push_back(std::log(s));
    logMisfit.push_back(std::log(r));
    if (r < best) {
      best = r;
      bestStep = s;
    }
    // The negated test also ends the loop when the misfit is not a number.
    if (!(s <= 1.0 && r <= 1.2 * best)) break;
  }
  if (logStep.size() >= 6) {
    alglib::real_1d_array x, y;
    x.setcontent(static_cast<alglib::ae_int_t>(logStep.size()), logStep.data());
    y.setcontent(static_cast<alglib::ae_int_t>(logMisfit.size()), logMisfit.data());
    alglib::spline1dinterpolant spline;
    alglib::spline1dbuildakima(x, y, spline);
    double lowest = 1e100;
    for (double h = logStep.front(); h <= logStep.back(); h += 0.02) {
      const double v = alglib::spline1dcalc(spline, h);
      if (v < lowest) {
        lowest = v;
        bestStep = std::exp(h);
      }
    }
  }
  // The last trial is usually not the best one, so the model is moved to the chosen step again.
  const double result = along(bestStep);
  ss.LineSearchStep = bestStep;
  return result;
}

double TrialStepAlong(EngineState& st, SolveState& ss, double step) {
  st.ModelStep = CopySingles(ss.Direction);
  return ApplyModelUpdate(st, ss, step, st.SmoothingFactor);
}

}  // namespace qv::engine64
