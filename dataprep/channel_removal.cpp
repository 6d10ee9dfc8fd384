#include "dataprep/channel_removal.h"

#include "state/main_state.h"

namespace qv {

namespace {

// The entries of `a` whose channel is kept; entries beyond the channel list stay.
arofdoubleM KeepEntries(const arofdoubleM& a, const arofboolM& removed) {
  arofdoubleM kept;
  for (int k = 0; k < a.Length(); ++k)
    if (k >= removed.Length() || !removed[k]) kept.Append(a[k]);
  return kept;
}

}  // namespace

int RemoveUnselectedChannels(MainState& state, const arofboolM& keep) {
  arofchannelM& list = state.raw.ChannelList;
  arofboolM removed(list.Length(), false);
  int count = 0;
  for (int k = 0; k < list.Length() && k < keep.Length(); ++k)
    if (!keep[k]) {
      removed[k] = true;
      ++count;
    }
  if (count == 0) return 0;

  for (source& s : state.data.Sources)
    for (grpar& r : s.receivers) {
      r.channels = KeepEntries(r.channels, removed);
      r.channelsCalc = KeepEntries(r.channelsCalc, removed);
      r.channelWeights = KeepEntries(r.channelWeights, removed);
      r.channelsRead = KeepEntries(r.channelsRead, removed);
    }
  for (arofdoubleM& row : state.raw.RawDataTable) {
    arofdoubleM kept;
    for (int c = 0; c < row.Length(); ++c) {
      const int k = c - rawcol::FirstChannel;
      if (k < 0 || k >= removed.Length() || !removed[k]) kept.Append(row[c]);
    }
    row = std::move(kept);
  }
  arofchannelM channels;
  for (int k = 0; k < list.Length(); ++k)
    if (!removed[k]) channels.Append(list[k]);
  list = std::move(channels);
  // The active channel may be gone: the channel box is built anew without a selection.
  state.channels.ActiveChannel = -1;
  state.channels.ChannelIndex = arofintM();
  return count;
}

}  // namespace qv
