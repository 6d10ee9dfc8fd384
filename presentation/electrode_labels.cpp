/*
 * Builds the texts for the electrode marks and the step at which marks are labelled. Index and
 * distance come straight from the electrode array, while the RMS text gathers squared percent
 * misfits over the readings of all sources and credits each reading to the electrodes it uses.
 */
#include "presentation/electrode_labels.h"

#include <cmath>

#include "numeric/number_text.h"
#include "state/main_state.h"

namespace qv {

namespace {

std::vector<std::string> RmsLabels(const MainState& state) {
  const int n = state.data.Electrodes.Length();
  std::vector<double> sum(n, 0.0);
  std::vector<int> count(n, 0);
  auto add = [&](int e, double misfit) {
    // An index without an electrode is skipped, yet the reading still counts for its other
    // electrodes.
    if (e < 0 || e >= n) return;
    sum[e] += misfit * misfit;
    ++count[e];
  };
  for (const source& rec : state.data.Sources) {
    for (int r = 0; r < rec.receivers.Length(); ++r) {
      if (r >= rec.appObs.Length() || r >= rec.appCalc.Length()) break;
      const double obs = rec.appObs[r], calc = rec.appCalc[r];
      // A zero observed value is left out because the misfit is divided by it.
      if (obs == NoValue || calc == NoValue || obs == 0.0) continue;
      const double misfit = (obs - calc) / obs * 100.0;
      add(rec.aIndex, misfit);
      add(rec.bIndex, misfit);
      if (r < rec.mIndex.Length()) add(rec.mIndex[r], misfit);
      if (r < rec.nIndex.Length()) add(rec.nIndex[r], misfit);
    }
  }
  std::vector<std::string> labels(n);
  // Misfits of 3 and 4 percent give sqrt(25 / 2), about 3.5.
  for (int e = 0; e < n; ++e)
    labels[e] = count[e] ? FormatValue(std::sqrt(sum[e] / count[e]), 1, false) : "*";
  return labels;
}

}  // namespace

std::vector<std::string> ElectrodeLabels(const MainState& state, ElectrodeLabel kind) {
  const elecarray& electrodes = state.data.Electrodes;
  std::vector<std::string> labels;
  switch (kind) {
    case ElectrodeLabel::Index:
      for (int i = 0; i < electrodes.Length(); ++i) labels.push_back(std::to_string(i + 1));
      break;
    case ElectrodeLabel::Distance:
      for (const elecrec& e : electrodes) labels.push_back(FormatValue(e.x, 1, false));
      break;
    case ElectrodeLabel::Rms:
      labels = RmsLabels(state);
      break;
    case ElectrodeLabel::Nothing:
      break;
  }
  return labels;
}

int ElectrodeLabelStep(int electrodeCount, ElectrodeLabel kind) {
  const double divisor = kind == ElectrodeLabel::Index ? 50.0 : 30.0;
  // Halves go to the even neighbour: 126 index labels give 125 / 50 = 2.5 and a step of 2; 20 give
  // 0.38, which becomes 1.
  const double step = std::nearbyint((electrodeCount - 1) / divisor);
  return step >= 1 ? static_cast<int>(step) : 1;
}

}  // namespace qv
