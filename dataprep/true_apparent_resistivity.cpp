/*
 * Inverts resistances to the resistivity of an equivalent homogeneous ground.
 * CalculateTrueApparentResistivity runs one forward calculation per trial from TrialLogs and keeps
 * a row of ln |R| for each record; TrueAppRes then looks up the calculated and observed
 * resistances in that row. Both loops over the sources count records in the same order, which is
 * what ties a row to its record.
 */
#include "dataprep/true_apparent_resistivity.h"

#include <cmath>

#include "engine/survey_records.h"
#include "numeric/interpolation.h"

namespace qv {

namespace {

double Linear(double x, double x0, double y0, double x1, double y1) {
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// ln |v|, NaN for an absent or zero value.
double LogAbs(double v) {
  // The NaN goes into the response table, where TrueAppRes finds it not finite and gives NoValue
  // for that record.
  if (v == NoValue || !std::isfinite(v) || v == 0.0) return std::nan("");
  return std::log(std::abs(v));
}

}  // namespace

arofdoubleM TrialLogs(double waterLevel, double waterResistivity) {
  if (waterLevel == NoValue) return arofdoubleM{0.0, 3.0};
  const double w = std::log10(waterResistivity);
  const double offsets[] = {-2.3, -0.3, -0.1, 0.0,  0.05, 0.15, 0.35,
                            0.65, 1.05, 1.55, 2.05, 2.55, 3.05, 8.05};
  arofdoubleM logs;
  for (const double o : offsets) logs.Append(w + o);
  return logs;
}

double TrueAppRes(const arofdoubleM& q, const arofdoubleM& L, bool water, double x) {
  // The strict growth demanded below also keeps the divisors in Linear above zero.
  const int m = std::min(q.Length(), L.Length());
  if (m < 2 || !std::isfinite(x)) return NoValue;
  for (int k = 0; k < m; ++k) {
    if (!std::isfinite(q[k]) || !std::isfinite(L[k])) return NoValue;
    // A homogeneous ground's resistance grows with its resistivity; responses that do
    // not cannot be inverted.
    if (k > 0 && !(q[k] > q[k - 1])) return NoValue;
  }
  // For trial logarithms 0 and 3 with resistances 0.01 and 10, q is -4.605 and 2.303. A resistance
  // of 1 has x = 0, so e = 3 * 4.605 / 6.908 = 2 and the result is 100.
  double e = NoValue;
  if (x > q[m - 1]) {
    if (water) return NoValue;
    e = Linear(x, q[m - 2], L[m - 2], q[m - 1], L[m - 1]);
  } else if (x < q[0]) {
    e = Linear(x, q[0], L[0], q[1], L[1]);
  } else if (water) {
    arofdoubleM xs(m), ys(m);
    for (int k = 0; k < m; ++k) {
      xs[k] = q[k];
      ys[k] = L[k];
    }
    e = AkimaSplineValue(BuildAkimaSpline(xs, ys, m), x);
  } else {
    for (int i = 0; i + 1 < m; ++i)
      if (q[i] <= x && x <= q[i + 1]) {
        e = Linear(x, q[i], L[i], q[i + 1], L[i + 1]);
        break;
      }
  }
  const double rho = std::pow(10.0, e);
  return std::isfinite(rho) ? rho : NoValue;
}

bool CalculateTrueApparentResistivity(Asource& data, TrialForward& runner, double waterLevel,
                                      double waterResistivity) {
  const bool water = waterLevel != NoValue;
  const arofdoubleM L = TrialLogs(waterLevel, waterResistivity);
  const int count = DatumCount(data);
  ararofdoubleM table(count);
  for (int q = 0; q < count; ++q) table[q] = arofdoubleM(L.Length(), std::nan(""));

  struct Restore {
    TrialForward& runner;
    ~Restore() { runner.RestoreModel(); }
  };
  {
    // The block ends before the records are read below: the restoring forward run must have put
    // the real model's resistances back into dvCalc, which until then holds those of the last
    // trial.
    Restore restore{runner};
    for (int k = 0; k < L.Length(); ++k) {
      if (!runner.RunHomogeneous(std::pow(10.0, L[k]))) return false;
      int q = 0;
      for (const source& s : data)
        for (int j = 0; j < ReceiverCount(s); ++j, ++q)
          table[q][k] = LogAbs(j < s.dvCalc.Length() ? s.dvCalc[j] : NoValue);
    }
  }

  int q = 0;
  for (source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      const double calc = j < s.dvCalc.Length() ? s.dvCalc[j] : NoValue;
      if (calc != NoValue && std::isfinite(calc) && j < s.appCalc.Length()) {
        s.appCalc[j] = TrueAppRes(table[q], L, water, LogAbs(calc));
        if (!water && s.appCalc[j] != NoValue && calc != 0.0 && j < s.receivers.Length())
          s.receivers[j].geomFactor = s.appCalc[j] / calc;
      }
      const double obs = j < s.resObs.Length() ? s.resObs[j] : NoValue;
      if (obs != NoValue && j < s.appObs.Length())
        s.appObs[j] = TrueAppRes(table[q], L, water, LogAbs(obs));
    }
  return true;
}

}  // namespace qv
