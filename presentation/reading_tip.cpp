/*
 * Matches a plotted point of a pseudosection to a reading and words the tooltip for it.
 * FindReadingAt walks sources and receivers in order and hands back the source, the receiver and a
 * running number, which ReadingTipText can then turn into text with the electrode positions. Both
 * only read the state.
 */
#include "presentation/reading_tip.h"

#include <cmath>

#include "numeric/number_text.h"
#include "presentation/section_clicks.h"
#include "state/main_state.h"

namespace qv {

namespace {

std::string ElectrodeText(const MainState& state, const char* label, int index) {
  const elecarray& electrodes = state.data.Electrodes;
  if (index < 0 || index >= electrodes.Length()) return {};
  return std::string(label) + FormatValue(electrodes[index].x, 0, false) + " ";
}

}  // namespace

bool FindReadingAt(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                   double x, double y, int& source, int& receiver, int& number) {
  // Taken once for the whole search, because only readings whose pseudo-position equals x can
  // match.
  const double top = PlottedTop(state, xNodes, surface, x);
  int count = 0;
  for (int s = 0; s < state.data.Sources.Length(); ++s) {
    const auto& receivers = state.data.Sources[s].receivers;
    for (int r = 0; r < receivers.Length(); ++r) {
      // Counted before the test, so readings that do not match keep their number: with 5 receivers
      // in the first source, the second receiver of the next one is number 7.
      ++count;
      if (!ReadingPlottedAt(state, receivers[r], top, x, y)) continue;
      source = s;
      receiver = r;
      number = count;
      return true;
    }
  }
  source = receiver = number = -1;
  return false;
}

std::string ReadingTipText(const MainState& state, int s, int r, int number, double x, double y) {
  std::string text = "Rec" + std::to_string(number) + " X:" + FormatValue(x, 0, false) +
                     "Y:" + FormatValue(y, 2, false) + " ";
  if (s < 0 || s >= state.data.Sources.Length()) return text;
  const source& rec = state.data.Sources[s];
  text += ElectrodeText(state, "C1:", rec.aIndex);
  text += ElectrodeText(state, "C2:", rec.bIndex);
  if (r >= 0 && r < rec.mIndex.Length()) text += ElectrodeText(state, "P1:", rec.mIndex[r]);
  if (r >= 0 && r < rec.nIndex.Length()) text += ElectrodeText(state, "P2:", rec.nIndex[r]);
  return text;
}

std::string PointTipText(double x, double y) {
  return FormatValue(x, 0, false) + " " + FormatValue(y, 0, false);
}

}  // namespace qv
