#include <algorithm>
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

// The default range of the filter, rad/s.
constexpr double kDefaultFilterLow = 0.001;
constexpr double kDefaultFilterHigh = 1000.0;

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

TDTimeFilter DesignTDTimeFilter(const arofdoubleM& times, double pulse, double low, double high,
                                int count) {
  const int n = times.Length();
  arofdoubleM design(pulse > 0.0 ? 2 * n : n);
  for (int i = 0; i < n; ++i) {
    design[i] = times[i];
    if (pulse > 0.0) design[n + i] = times[i] + pulse;
  }
  LogFilterDesign d = DesignLogFilter(count, count, design, false, low, high);
  if (!d.Ok()) return {};
  TDTimeFilter out;
  out.omegas = d.abscissae;
  out.filter = ararofdoubleM(n);
  for (int i = 0; i < n; ++i) {
    out.filter[i] = d.filter[i];
    if (pulse > 0.0)
      for (int j = 0; j < count; ++j) out.filter[i][j] -= d.filter[n + i][j];
    for (int j = 0; j < count; ++j) out.filter[i][j] /= out.omegas[j];
  }
  return out;
}

double TimeFilterDebyeError(const TDTimeFilter& f, const arofdoubleM& times, double pulse) {
  if (!f.Ok() || f.filter.Length() != times.Length()) return NoValue;
  constexpr double m = 0.1;
  double worst = 0.0;
  for (double tau : times) {
    for (int k = 0; k < times.Length(); ++k) {
      double sum = 0.0;
      for (int j = 0; j < f.omegas.Length() && j < f.filter[k].Length(); ++j)
        sum += f.filter[k][j] * ColeColeTestResistivity(f.omegas[j], 1.0, tau, m, 1.0).im;
      const double t = times[k];
      double exact = m * std::exp(-t / tau);
      if (pulse > 0.0) exact -= m * std::exp(-(t + pulse) / tau);
      worst = std::max(worst, std::fabs(sum - exact) / m);
    }
  }
  return worst;
}

bool ResForwardInversTD::BuildTimeFilterFor(double low, double high, int count) {
  TDTimeFilter f = DesignTDTimeFilter(Times, PulseTime, low, high, count);
  if (!f.Ok()) return false;
  Omegas = f.omegas;
  TimeFilter = f.filter;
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

double ResForwardInversTD::CurrentFilterDebyeError() const {
  if (FrequencyDomainData()) return NoValue;
  return TimeFilterDebyeError({Omegas, TimeFilter}, Times, PulseTime);
}

ResForwardInversTD::FilterRangeSearch ResForwardInversTD::OptimizeTDFilterRange() {
  FilterRangeSearch result;
  result.lower = FilterFreqLow;
  result.upper = FilterFreqHigh;
  // The test models alone reward wide ranges: their broad spectra (c 0.1, 0.2) of large
  // rho0 outweigh everything else, and a short filter spread over 12 decades misses
  // Debye decays by 15 % of m. A range is taken only when its filter keeps the accuracy
  // of the default range on those.
  result.defaultError = TimeFilterDebyeError(
      DesignTDTimeFilter(Times, PulseTime, kDefaultFilterLow, kDefaultFilterHigh, FilterFreqCount),
      Times, PulseTime);
  const double allowed =
      result.defaultError == NoValue ? NoValue : std::max(result.defaultError, 0.01);
  if (!BuildTimeFilterFor(1e-9, 1e9, 200)) return result;
  const arofdoubleM reference = TestDecays(TimeFilter, Omegas, Times);
  double bestError = 1e30;
  for (int s = 1; s <= 200; ++s) {
    const double lower = std::pow(10.0, -2.0 - 6.0 * s / 200.0);
    const double upper = std::pow(10.0, 2.0 + 6.0 * s / 200.0);
    if (!BuildTimeFilterFor(lower, upper, FilterFreqCount)) return result;
    const double debye = TimeFilterDebyeError({Omegas, TimeFilter}, Times, PulseTime);
    if (allowed == NoValue || debye == NoValue || debye > allowed) continue;
    const arofdoubleM decays = TestDecays(TimeFilter, Omegas, Times);
    double error = 0.0;
    for (int i = 0; i < decays.Length(); ++i) error += std::fabs(reference[i] - decays[i]);
    if (error < bestError) {
      bestError = error;
      result = {lower, upper, true, debye, result.defaultError};
    }
  }
  if (!result.found)
    result.debyeError = TimeFilterDebyeError(
        DesignTDTimeFilter(Times, PulseTime, FilterFreqLow, FilterFreqHigh, FilterFreqCount), Times,
        PulseTime);
  return result;
}

}  // namespace qv
