#include <cmath>
#include <string>

#include "numeric/cole_cole.h"
#include "numeric/filter_design.h"
#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"

// The list of angular frequencies of the forward and the weights that turn the imaginary
// parts of its potentials into the decay of every time window.
namespace qv {

namespace {

// Test models of the range search: rho0, m, tau (s), c.
constexpr double kTestModels[5][4] = {{100.0, 0.2, 0.001, 0.9},
                                      {0.1, 0.5, 0.1, 0.6},
                                      {1000.0, 0.3, 0.02, 0.2},
                                      {10000.0, 0.01, 0.0002, 0.1},
                                      {20.0, 0.4, 0.07, 0.5}};

// The decays of the five test models under the current filter, each window times the
// square root of its time.
arofdoubleM TestDecays(const ararofdoubleM& filter, const arofdoubleM& omegas,
                       const arofdoubleM& times) {
  arofdoubleM out(5 * filter.Length());
  for (int model = 0; model < 5; ++model) {
    const double* p = kTestModels[model];
    for (int k = 0; k < filter.Length(); ++k) {
      double sum = 0.0;
      for (int j = 0; j < omegas.Length(); ++j)
        sum += filter[k][j] * ColeColeTestResistivity(omegas[j], p[3], p[2], p[1], p[0]).im;
      out[model * filter.Length() + k] = sum * std::sqrt(times[k]);
    }
  }
  return out;
}

}  // namespace

complex ColeColeTestResistivity(double omega, double c, double tau, double m, double rho0) {
  return ColeColeComplexResistivity(omega, rho0, m, tau, c);
}

bool ResForwardInversTD::BuildTimeFilterFor(double low, double high, int count) {
  const int n = Times.Length();
  arofdoubleM design(PulseTime > 0.0 ? 2 * n : n);
  for (int i = 0; i < n; ++i) {
    design[i] = Times[i];
    if (PulseTime > 0.0) design[n + i] = Times[i] + PulseTime;
  }
  LogFilterDesign d = DesignLogFilter(count, count, design, false, low, high);
  if (!d.Ok()) return false;
  Omegas = d.abscissae;
  ararofdoubleM filter(n);
  for (int i = 0; i < n; ++i) {
    filter[i] = d.filter[i];
    if (PulseTime > 0.0)
      for (int j = 0; j < count; ++j) filter[i][j] -= d.filter[n + i][j];
    for (int j = 0; j < count; ++j) filter[i][j] /= Omegas[j];
  }
  TimeFilter = filter;
  return true;
}

bool ResForwardInversTD::BuildTDTimeFilter() {
  if (FrequencyDomainData()) {
    Omegas = arofdoubleM();
    for (double f : window_.ChannelValues) AddUniqueValue(Omegas, 1e-5, 2.0 * M_PI * f);
    return true;
  }
  if (!BuildTimeFilterFor(FilterFreqLow, FilterFreqHigh, FilterFreqCount)) {
    platform::ShowMessage("The time filter needs 2 to " + std::to_string(MaxFilterDesignColumns) +
                              " frequencies between two positive limits.",
                          platform::MessageKind::Error);
    return false;
  }
  return true;
}

std::pair<double, double> ResForwardInversTD::OptimizeTDFilterRange() {
  std::pair<double, double> best{FilterFreqLow, FilterFreqHigh};
  if (!BuildTimeFilterFor(1e-9, 1e9, 200)) return best;
  const arofdoubleM reference = TestDecays(TimeFilter, Omegas, Times);
  double bestError = 1e30;
  for (int s = 1; s <= 200; ++s) {
    const double lower = std::pow(10.0, -2.0 - 6.0 * s / 200.0);
    const double upper = std::pow(10.0, 2.0 + 6.0 * s / 200.0);
    if (!BuildTimeFilterFor(lower, upper, FilterFreqCount)) return best;
    const arofdoubleM decays = TestDecays(TimeFilter, Omegas, Times);
    double error = 0.0;
    for (int i = 0; i < decays.Length(); ++i) error += std::fabs(reference[i] - decays[i]);
    if (error < bestError) {
      bestError = error;
      best = {lower, upper};
    }
  }
  return best;
}

}  // namespace qv
