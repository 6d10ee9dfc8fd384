#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/wavenumber_fit.h"
#include "numeric/number_text.h"

// The wavenumber choice of the calculation object: the count trials with their
// progress text, and the storing of the fitted set.
namespace qv {
namespace {

// Below this the mean squared log-ratio is a few units in the last place of 1.
constexpr double kRoundOffMisfit = 1e-30;

// The fitted weights taken to strike offset y: w_i cos(k_i y).
arofdoubleM WeightsAtOffset(const arofdoubleM& waves, const arofdoubleM& weights, double y) {
  arofdoubleM out(waves.Length());
  for (int i = 0; i < out.Length(); ++i) out[i] = weights[i] * std::cos(waves[i] * y);
  return out;
}

}  // namespace

bool ResForwardInvers::IsInLineSurvey() const {
  const arofdoubleM& offsets = settings_.StrikeOffsets;
  return offsets.IsEmpty() || (offsets.Length() == 1 && offsets[0] == 0.0);
}

int ResForwardInvers::OptimizeWavenumberCount(WavenumberSetFit* chosen) {
  const bool inLine = IsInLineSurvey();
  const int first = inLine ? 5 : 10;
  constexpr int last = 10;
  const int trials = last - first + 1;
  arofdoubleM logMisfits(trials);
  if (chosen) *chosen = WavenumberSetFit{};
  std::vector<WavenumberSetFit> fits(static_cast<std::size_t>(trials));
  if (inLine && distanceTable.IsEmpty()) distanceTable = arofdoubleM{0.1};
  // In-line the trials are independent fits: on the pool each runs whole on one thread,
  // with the arithmetic it has on one thread, so the chosen set does not depend on the
  // number of threads.
  const bool sideBySide = inLine && HasWorkers();
  if (sideBySide) {
    RunParallel(TaskFitWavenumbers, trials, [&](int item, int, int) {
      fits[static_cast<std::size_t>(item)] = FitWavenumberSet(first + item, distanceTable);
    });
  }
  for (int n = first; n <= last; ++n) {
    WavenumberSetFit& fit = fits[static_cast<std::size_t>(n - first)];
    if (inLine && !sideBySide) fit = FitWavenumberSet(n, distanceTable);
    logMisfits[n - first] = std::log(FitWavenumbers(n, false, inLine ? &fit : nullptr));
    const double percent = static_cast<double>(n - first + 1) / (last + 1 - first) * 100.0;
    host_->ShowStatus("KY optimization, " + FormatValue(percent, 0, true) + "%");
    host_->ProcessMessages();
  }
  const int count = ChooseWavenumberCount(logMisfits, first);
  if (chosen && inLine) *chosen = fits[static_cast<std::size_t>(count - first)];
  return count;
}

double ResForwardInvers::FitWavenumbers(int count, bool store, const WavenumberSetFit* fitted) {
  if (!IsInLineSurvey()) return FitWavenumbersOffLine(count, store);
  if (distanceTable.IsEmpty()) distanceTable = arofdoubleM{0.1};
  const bool given = fitted != nullptr && !fitted->waves.IsEmpty();
  WavenumberSetFit fit = given ? *fitted : FitWavenumberSet(count, distanceTable);
  if (given) {
    // The stored arrays are the object's own, as after a fit of its own.
    fit.waves = fit.waves.Clone();
    fit.weights = fit.weights.Clone();
  }
  double misfit = fit.misfit;
  waves = fit.waves;
  if (store && settings_.OffLineElectrodes) {
    // The window holds off-line electrodes while the offsets are in-line: one weight
    // set per offset all the same.
    const arofdoubleM& offsets = settings_.StrikeOffsets;
    waveWeights = ararofdoubleM(std::max(offsets.Length(), 1));
    if (offsets.IsEmpty()) waveWeights[0] = fit.weights.Clone();
    for (int o = 0; o < offsets.Length(); ++o) {
      const arofdoubleM w = FitTransformWeights(fit.waves, distanceTable, offsets[o]).weights;
      waveWeights[o] = WeightsAtOffset(fit.waves, w, offsets[o]);
    }
  } else {
    inLineWeights = fit.weights;
    // A perfect fit counts as 1e-100 (ln 0 would break the count choice). Misfits at
    // the round-off level are perfect fits too: left as they are, their noise rather
    // than the penalty would pick the count.
    if (misfit < kRoundOffMisfit) misfit = 1e-100;
    waveWeights = ararofdoubleM{inLineWeights.Clone()};
  }
  waveCount = waves.Length();
  return misfit;
}

double ResForwardInvers::FitWavenumbersOffLine(int count, bool store) {
  if (distanceTable.IsEmpty()) distanceTable = arofdoubleM{0.1};
  if (distanceOffsets.Length() != distanceTable.Length())
    distanceOffsets = arofdoubleM(distanceTable.Length());
  const WavenumberSetFit fit = FitWavenumberSetOffLine(count, distanceTable, distanceOffsets);
  waves = fit.waves;
  const arofdoubleM& offsets = settings_.StrikeOffsets;
  waveWeights = ararofdoubleM(std::max(offsets.Length(), 1));
  if (offsets.IsEmpty()) waveWeights[0] = fit.weights.Clone();
  for (int o = 0; o < offsets.Length(); ++o)
    waveWeights[o] = WeightsAtOffset(fit.waves, fit.weights, offsets[o]);
  waveCount = waves.Length();
  return fit.misfit;
}

}  // namespace qv
