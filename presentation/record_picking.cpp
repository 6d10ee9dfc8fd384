/*
 * Converts between (source, receiver) pairs and flat record numbers, steps weights, and recomputes
 * a record's chargeability from its windows. The two conversions walk the sources in the same
 * order and count with ReceiverCount, so one undoes the other. CalcEtaAO stores the mean of the
 * windows before it calls reprocessp, which has to see the new value.
 */
#include "presentation/record_picking.h"

#include <algorithm>
#include <cmath>

#include "dataio/raw_import.h"
#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {

int RecordToFlatIndex(const Asource& sources, int s, int r) {
  if (s < 0 || s >= sources.Length() || r < 0 || r >= ReceiverCount(sources[s])) return -1;
  int flat = 0;
  for (int i = 0; i < s; ++i) flat += ReceiverCount(sources[i]);
  return flat + r;
}

bool FlatIndexToRecord(const Asource& sources, int flat, int& s, int& r) {
  s = r = -1;
  if (flat < 0) return false;
  int first = 0;
  for (int i = 0; i < sources.Length(); ++i) {
    const int count = ReceiverCount(sources[i]);
    // A source without receivers cannot pass this test and is skipped.
    if (flat < first + count) {
      s = i;
      r = flat - first;
      return true;
    }
    first += count;
  }
  return false;
}

double EditedWeight(double weight, bool leftButton) {
  return leftButton ? std::max(0.0, weight / kWeightStep) : std::min(1.0, weight * kWeightStep);
}

void CalcEtaAO(MainState& state, int s, int r, bool firstChannelSelected) {
  const arofchannelM& channels = state.raw.ChannelList;
  Asource& sources = state.data.Sources;
  if (s < 0 || s >= sources.Length() || r < 0 || r >= sources[s].receivers.Length()) return;
  if (channels.IsEmpty()) return;
  const int kind = channels[0].Kind;
  if (kind != channelkind::IPWindow && kind != channelkind::IntegralChargeability) return;
  const int last = channels.High();
  bool allEqual = true;
  for (int k = 1; k < last; ++k)
    if (channels[k].Time != channels[k + 1].Time) allEqual = false;
  // A single window makes no comparison above, so this return also keeps time(2) below within the
  // list.
  if (allEqual) return;

  grpar& g = sources[s].receivers[r];
  const auto time = [&channels](int k) { return channels[k].Time; };
  double sum = 0.0, widths = 0.0;
  for (int k = 1; k <= last && k < g.channels.Length(); ++k) {
    const double value = g.channels[k];
    if (value == NoValue || !std::isfinite(value)) continue;
    // Inner windows reach halfway to both neighbours, end windows take the whole step: times 10,
    // 20, 40, 80 give widths 10, 15, 30, 40.
    double width;
    if (k == 1)
      width = time(2) - time(1);
    else if (k == last)
      width = time(last) - time(last - 1);
    else
      width = (time(k + 1) - time(k - 1)) / 2.0;
    sum += value * width;
    widths += width;
  }
  // Without a usable window the width sum stays 0 and the no-value mark is stored.
  const double eta = widths != 0.0 ? sum / widths : NoValue;
  if (!g.channels.IsEmpty()) g.channels[0] = eta;
  if (firstChannelSelected) {
    const RecordValues slots = RecordValueSlots(sources[s], r, SlotLayoutMode(state));
    if (slots.Eta) *slots.Eta = eta;
  }
  reprocessp(state, s, r);
}

}  // namespace qv
