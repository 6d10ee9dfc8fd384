#include "presentation/electrode_labels.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

int ElectrodeMarkStep(int electrodeCount, int mode) {
  if (mode == electrodelabel::Nothing) return 1;
  const double divisor = mode == electrodelabel::Index ? 50.0 : 30.0;
  const double n = std::nearbyint(std::max(0, electrodeCount - 1) / divisor);
  return std::max(1, static_cast<int>(n));
}

std::vector<double> ElectrodeRmsPercent(const Asource& data, int electrodeCount) {
  std::vector<double> sum(static_cast<std::size_t>(std::max(0, electrodeCount)), 0.0);
  std::vector<int> count(sum.size(), 0);
  auto add = [&](int electrode, double squared) {
    if (electrode < 0 || electrode >= electrodeCount) return;
    sum[static_cast<std::size_t>(electrode)] += squared;
    ++count[static_cast<std::size_t>(electrode)];
  };
  for (const source& s : data) {
    const int n =
        std::min({s.appObs.Length(), s.appCalc.Length(), s.mIndex.Length(), s.nIndex.Length()});
    for (int i = 0; i < n; ++i) {
      const double obs = s.appObs[i];
      const double calc = s.appCalc[i];
      if (obs == NoValue || calc == NoValue || obs == 0.0 || !std::isfinite(obs) ||
          !std::isfinite(calc))
        continue;
      const double rel = (calc - obs) / obs;
      const double squared = rel * rel;
      add(s.aIndex, squared);
      add(s.bIndex, squared);
      add(s.mIndex[i], squared);
      add(s.nIndex[i], squared);
    }
  }
  std::vector<double> rms(sum.size(), NoValue);
  for (std::size_t e = 0; e < sum.size(); ++e)
    if (count[e] > 0) rms[e] = 100.0 * std::sqrt(sum[e] / count[e]);
  return rms;
}

std::vector<std::string> ElectrodeLabels(const Asource& data, const elecarray& electrodes,
                                         int mode) {
  const int n = electrodes.Length();
  std::vector<std::string> labels(static_cast<std::size_t>(n));
  if (mode == electrodelabel::Index) {
    for (int i = 0; i < n; ++i) labels[static_cast<std::size_t>(i)] = std::to_string(i + 1);
  } else if (mode == electrodelabel::Distance) {
    for (int i = 0; i < n; ++i)
      labels[static_cast<std::size_t>(i)] = ValueToText(electrodes[i].xRead, 6);
  } else if (mode == electrodelabel::Rms) {
    const std::vector<double> rms = ElectrodeRmsPercent(data, n);
    for (int i = 0; i < n; ++i) {
      const double r = rms[static_cast<std::size_t>(i)];
      if (r != NoValue) labels[static_cast<std::size_t>(i)] = FormatValue(r, 1, false);
    }
  }
  return labels;
}

}  // namespace qv
